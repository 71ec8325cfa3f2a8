#!/usr/bin/env python3
"""Draws Nadavo Recorder's artwork.

Every image is written here as a small SVG document and rendered to a PNG of
its exact size with rsvg-convert (Debian package librsvg2-bin). The PNGs land
in resources/images/ (embedded into the program by the build), together with
images.txt, the list of every image with its size, which the tests read.
The application icon goes to resources/desktop/icons/ in the hicolor sizes,
plus a scalable SVG.

    python3 resources/artwork/make_artwork.py

The captions use fonts from fonts-urw-base35 (installed with librsvg2-bin's
usual dependencies on Debian); the build itself only needs the PNGs.
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.dirname(HERE)
IMAGES_DIR = os.path.join(RESOURCES, "images")
ICONS_DIR = os.path.join(RESOURCES, "desktop", "icons", "hicolor")
ICON_NAME = "nadavo-recorder"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# The palette: black and dark greys, the program's maroon, gold accents and
# white glyphs.
BLACK = "#000000"
MAROON = "#710013"
MAROON_LIGHT = "#a8112d"
MAROON_DARK = "#3a000a"
GOLD = "#d9b35a"
GOLD_LIGHT = "#f6e2a0"
GOLD_DARK = "#8a6a22"
WHITE = "#ffffff"
GLYPH = "#f4f4f4"
LCD_GREEN = "#29dd00"
REC_RED = "#e8182f"

# ---------------------------------------------------------------------------
# Shared pieces

COMMON_DEFS = f"""
<linearGradient id="gOff" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#4c4c4c"/><stop offset="0.45" stop-color="#1e1e1e"/>
  <stop offset="1" stop-color="#050505"/></linearGradient>
<linearGradient id="gOver" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#c42a46"/><stop offset="0.45" stop-color="{MAROON}"/>
  <stop offset="1" stop-color="{MAROON_DARK}"/></linearGradient>
<linearGradient id="gDown" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#1a0004"/><stop offset="0.55" stop-color="{MAROON}"/>
  <stop offset="1" stop-color="#9a1530"/></linearGradient>
<linearGradient id="gGold" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="{GOLD_LIGHT}"/><stop offset="0.5" stop-color="{GOLD}"/>
  <stop offset="1" stop-color="{GOLD_DARK}"/></linearGradient>
<linearGradient id="gGoldDim" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#b8954a"/><stop offset="1" stop-color="#5a4418"/></linearGradient>
<linearGradient id="gShine" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#ffffff" stop-opacity="0.35"/>
  <stop offset="1" stop-color="#ffffff" stop-opacity="0"/></linearGradient>
<radialGradient id="gGlow" cx="0.5" cy="0.5" r="0.5">
  <stop offset="0" stop-color="#ffd27a" stop-opacity="0.55"/>
  <stop offset="1" stop-color="#ffd27a" stop-opacity="0"/></radialGradient>
"""

# Button states: fill gradient, rim colour, glyph colour.
STATES = {
    "off": ("url(#gOff)", "url(#gGoldDim)", GLYPH),
    "over": ("url(#gOver)", "url(#gGold)", WHITE),
    "down": ("url(#gDown)", "url(#gGold)", GOLD_LIGHT),
}


def svg(w, h, body, defs="", view=None):
    view = view or f"0 0 {w} {h}"
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{view}">'
            f"<defs>{COMMON_DEFS}{defs}</defs>{body}</svg>")


def shadowed(glyph, colour, dy=0.9):
    """A glyph (SVG elements using 'currentColor') with a soft dark shadow under it."""
    return (f'<g fill="#000" stroke="#000" color="#000" opacity="0.7" transform="translate(0,{dy})">{glyph}</g>'
            f'<g color="{colour}">{glyph}</g>')


def square_button(w, h, state, glyph, scale=1.0):
    """A rounded square key with a gold rim; the glyph is drawn in a 24-unit box."""
    fill, rim, colour = STATES[state]
    r = min(w, h) * 0.2
    s = min(w, h) / 24.0 * scale
    ox = (w - 24 * s) / 2
    oy = (h - 24 * s) / 2
    body = (f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="{r}" fill="{fill}" '
            f'stroke="{rim}" stroke-width="1"/>'
            f'<rect x="1.5" y="1.5" width="{w - 3}" height="{(h - 3) / 2}" rx="{r - 1}" fill="url(#gShine)"/>'
            f'<g transform="translate({ox},{oy}) scale({s})">{shadowed(glyph, colour)}</g>')
    return svg(w, h, body)


def round_button(w, h, state, glyph, ring=1.2, glyph_scale=1.0):
    """A round transport key: a disc with a gold ring; the glyph is drawn in a 24-unit box."""
    fill, rim, colour = STATES[state]
    cx, cy = w / 2, h / 2
    r = min(w, h) / 2 - ring / 2 - 0.3
    s = min(w, h) / 24.0 * glyph_scale
    ox = cx - 12 * s
    oy = cy - 12 * s
    glow = ""
    if state == "down":
        glow = f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#gGlow)"/>'
    body = (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" stroke="{rim}" stroke-width="{ring}"/>'
            f'{glow}'
            f'<ellipse cx="{cx}" cy="{cy - r * 0.45}" rx="{r * 0.7}" ry="{r * 0.45}" fill="url(#gShine)"/>'
            f'<g transform="translate({ox},{oy}) scale({s})">{shadowed(glyph, colour)}</g>')
    return svg(w, h, body)


# ---------------------------------------------------------------------------
# Glyphs, each in a 24 x 24 box, drawn with currentColor

def stroke(d, width=2.0, extra=""):
    return (f'<path d="{d}" fill="none" stroke="currentColor" stroke-width="{width}" '
            f'stroke-linecap="round" stroke-linejoin="round" {extra}/>')


def fill(d, extra=""):
    return f'<path d="{d}" fill="currentColor" {extra}/>'


G_NEW = (stroke("M7 4.5 H13.5 L17.5 8.5 V19.5 H7 Z", 1.5) + stroke("M13.5 4.5 V8.5 H17.5", 1.2)
         + stroke("M12.25 11 V17 M9.25 14 H15.25", 1.6))
G_OPEN = (fill("M3.5 6 H9 L11 8 H18 V10 H7 L3.5 18.5 Z")
          + fill("M7.5 11 H21.5 L18 19 H4 Z"))
G_SAVE = (fill("M5 4.5 H16.5 L19.5 7.5 V19.5 H5 Z M8 5.5 V9.5 H15 V5.5 Z M7.5 12.5 V18.5 H17 V12.5 Z",
               'fill-rule="evenodd"') + fill("M12.5 6 H14 V9 H12.5 Z"))
G_SAVEAS = (fill("M3 3.5 H13 L16 6.5 V16.5 H3 Z M5.6 4.4 V7.8 H12 V4.4 Z M5.4 10.6 V15.6 H13.6 V10.6 Z",
                 'fill-rule="evenodd"')
            + '<path d="M12 20 L20.5 11.5" stroke="#000" stroke-opacity="0.8" stroke-width="4.6" stroke-linecap="round"/>'
            + stroke("M12.6 19.4 L20.5 11.5", 2.6) + fill("M10.4 21.6 L11.2 17.9 L14.1 20.8 Z"))
G_UNDO = stroke("M9 9.5 H14.5 A4.5 4.5 0 0 1 14.5 18.5 H9", 2.2) + fill("M4 9.5 L9.5 5 V14 Z")
G_REDO = f'<g transform="translate(24,0) scale(-1,1)">{G_UNDO}</g>'
G_START = fill("M6 7 H8.5 V17 H6 Z") + fill("M18.5 7 V17 L9.5 12 Z")
G_BACK = fill("M12 7 V17 L4.5 12 Z") + fill("M19.5 7 V17 L12 12 Z")
G_FORWARD = f'<g transform="translate(24,0) scale(-1,1)">{G_BACK}</g>'
G_END = f'<g transform="translate(24,0) scale(-1,1)">{G_START}</g>'
G_STOP = '<rect x="7.5" y="7.5" width="9" height="9" rx="1" fill="currentColor"/>'
G_PLAY = fill("M9 6 V18 L19 12 Z")
G_REPEAT = (stroke("M6 13 V11 A3 3 0 0 1 9 8 H16", 2.0) + fill("M15.5 5 L19.5 8 L15.5 11 Z")
            + stroke("M18 11 V13 A3 3 0 0 1 15 16 H8", 2.0) + fill("M8.5 13 L4.5 16 L8.5 19 Z"))


def g_rec(lit):
    colour = "#ff4a5e" if lit else REC_RED
    halo = ""
    if lit:
        halo = ('<radialGradient id="recHalo" cx="0.5" cy="0.5" r="0.5">'
                '<stop offset="0.45" stop-color="#ff2a40" stop-opacity="0.8"/>'
                '<stop offset="1" stop-color="#ff2a40" stop-opacity="0"/></radialGradient>'
                '<circle cx="12" cy="12" r="10" fill="url(#recHalo)"/>')
    return halo + (f'<circle cx="12" cy="12" r="5" fill="{colour}" stroke="#000" stroke-opacity="0.35" stroke-width="0.6"/>'
            f'<circle cx="10.6" cy="10.4" r="1.6" fill="#fff" fill-opacity="0.45"/>')


WAVE_BARS = [(4, 3), (6, 6), (8, 9), (10, 5), (12, 11), (14, 7), (16, 10), (18, 4), (20, 7)]


def wave(keep=lambda x: True, dim_opacity=0.3):
    out = ""
    for x, h in WAVE_BARS:
        op = 1.0 if keep(x) else dim_opacity
        out += (f'<rect x="{x - 0.75}" y="{12 - h / 2}" width="1.5" height="{h}" fill="currentColor" '
                f'fill-opacity="{op}"/>')
    return out


BRACKETS = stroke("M8.5 4.5 H7 V19.5 H8.5", 1.3) + stroke("M15.5 4.5 H17 V19.5 H15.5", 1.3)
TRIM_BARS = [(8.5, 7), (10.5, 12), (12.5, 9), (14.5, 13), (16.5, 6)]
G_TRIM = (stroke("M6 4 H5 V20 H6", 1.4) + stroke("M19 4 H20 V20 H19", 1.4)
          + "".join(f'<rect x="{x - 0.8}" y="{12 - h / 2}" width="1.6" height="{h}" fill="currentColor"/>'
                    for x, h in TRIM_BARS)
          + stroke("M1.5 12 H3 M21 12 H22.5", 1.2, 'stroke-opacity="0.5"'))
G_DELETE = (wave(lambda x: x < 7 or x > 17, 0.0) + BRACKETS
            + stroke("M10 9.5 L14 14.5 M14 9.5 L10 14.5", 1.7))
G_VOLUME = (fill("M3 9.5 H6.5 L11 5.5 V18.5 L6.5 14.5 H3 Z") + stroke("M17.5 4.5 V10.5 M14.5 7.5 H20.5", 1.8)
            + stroke("M14.5 16.5 H20.5", 1.8))
G_FADE_IN = fill("M4 19 L20 5 V19 Z", 'fill-opacity="0.9"') + stroke("M4 19 L20 5", 1.2)
G_FADE_OUT = f'<g transform="translate(24,0) scale(-1,1)">{G_FADE_IN}</g>'
G_ZOOM_SEL = (stroke("M10 4.5 A5.5 5.5 0 1 1 9.99 4.5 Z", 1.8) + stroke("M14 14 L19.5 19.5", 2.6)
              + stroke("M8.5 7.5 H7.5 V12.5 H8.5 M11.5 7.5 H12.5 V12.5 H11.5", 1.1))
G_VIEW_ALL = (stroke("M3.5 6 V18 M20.5 6 V18", 1.5) + stroke("M6 12 H18", 1.6)
              + fill("M5.5 12 L9 9 V15 Z") + fill("M18.5 12 L15 9 V15 Z"))
G_PLUS = stroke("M12 6.5 V17.5 M6.5 12 H17.5", 2.6)
G_MINUS = stroke("M6.5 12 H17.5", 2.6)
G_UP = fill("M12 6 L19 16 H5 Z")
G_DOWN = fill("M12 18 L19 8 H5 Z")
G_SPEAKER = fill("M4 9.5 H8 L13 5 V19 L8 14.5 H4 Z")
G_MUTE_OFF = G_SPEAKER + stroke("M16 9 A4 4 0 0 1 16 15 M18.5 6.5 A7 7 0 0 1 18.5 17.5", 1.5)
G_MUTE_ON = G_SPEAKER + stroke("M15.5 9 L20.5 15 M20.5 9 L15.5 15", 1.9)
G_FX = stroke("M5 6 H10.5 M5 6 V18 M5 11.5 H9.5", 2.2) + stroke("M13 6 L19.5 18 M19.5 6 L13 18", 2.2)
G_SELECT = fill("M7 4 L18 14.5 L12.8 14.8 L15.6 20.2 L13.6 21.2 L10.8 15.8 L7 19 Z")
G_ADD_NOTE = (stroke("M6.5 17.5 L16.5 7.5", 3.4) + fill("M4.2 19.8 L5.2 15.4 L8.6 18.8 Z")
              + stroke("M18.5 14 V20 M15.5 17 H21.5", 1.6))
G_EDITOR = ('<rect x="4" y="5" width="16" height="14" rx="1.5" fill="none" stroke="currentColor" stroke-width="1.6"/>'
            + stroke("M4 8.5 H20", 1.4) + stroke("M8 16 V12 M12 16 V11 M16 16 V13", 1.6))
G_ENGINE = ('<rect x="4" y="6" width="16" height="12" rx="1.5" fill="none" stroke="currentColor" stroke-width="1.6"/>'
            + "".join(f'<rect x="{x}" y="6" width="1.6" height="7" fill="currentColor"/>' for x in (8, 11.2, 14.4)))

# ---------------------------------------------------------------------------
# The image table: name -> (width, height, svg text)

IMAGES = {}


def add(name, w, h, text):
    assert name not in IMAGES, name
    IMAGES[name] = (w, h, text)


def add_square_set(base, suffixes, w, h, glyph, scale=1.0):
    """One image per state; suffixes maps a name ending to a state."""
    for suffix, state in suffixes:
        add(base + suffix, w, h, square_button(w, h, state, glyph, scale))


def add_round_set(names, w, h, glyph, ring=1.2, glyph_scale=1.0):
    for name, state in zip(names, ("off", "over", "down")):
        g = glyph(state) if callable(glyph) else glyph
        add(name, w, h, round_button(w, h, state, g, ring, glyph_scale))


# File toolbar and the audio editor's tool keys (24 x 24).
OVER = (("", "off"), ("_over", "over"))
DOWN = (("", "off"), ("_down", "down"))
add_square_set("new", OVER, 24, 24, G_NEW)
add_square_set("open", OVER, 24, 24, G_OPEN)
add_square_set("save", OVER, 24, 24, G_SAVE)
add_square_set("saveas", OVER, 24, 24, G_SAVEAS)
add_square_set("undoButton", DOWN, 24, 24, G_UNDO)
add_square_set("redoButton", DOWN, 24, 24, G_REDO)
add_square_set("trimButton", DOWN, 24, 24, G_TRIM)
add_square_set("deleteButton", DOWN, 24, 24, G_DELETE)
add_square_set("volchange", DOWN, 24, 24, G_VOLUME)
add_square_set("fadeIn", DOWN, 24, 24, G_FADE_IN)
add_square_set("fadeOut", DOWN, 24, 24, G_FADE_OUT)
add_square_set("zoomsel", DOWN, 24, 24, G_ZOOM_SEL)
add_square_set("viewall", DOWN, 24, 24, G_VIEW_ALL)
# The loop editor's mode keys.
add_square_set("selectMode", DOWN, 24, 24, G_SELECT)
add_square_set("addMode", DOWN, 24, 24, G_ADD_NOTE)

# Transport.
add_round_set(("bwdoff", "bwdhoover", "bwdactive"), 24, 24, G_START)
add_round_set(("fbwdoff", "fbwdhoover", "fbwdactive"), 24, 24, G_BACK)
add_round_set(("ffwdoff", "ffwdhoover", "ffwdactive"), 24, 24, G_FORWARD)
add_round_set(("fwdoff", "fwdhoover", "fwdactive"), 24, 24, G_END)
add_round_set(("stopoff", "stophoover", "stopactive"), 34, 33, G_STOP, 1.5)
add_round_set(("recoff", "rechoover", "recactive"), 34, 33, lambda st: g_rec(st == "down"), 1.5)
add_round_set(("playoff", "playhoover", "playactive"), 44, 44, G_PLAY, 2.0)
add_round_set(("playLoff", "playLhoover", "playLactive"), 44, 44, G_PLAY, 2.0)
add_round_set(("repeatoff", "repeathoover", "repeatactive"), 34, 33, G_REPEAT, 1.5)

# Small keys: zoom (16 x 16), lyrics text size (18 x 18), value steps (17 x 12),
# the effect panel's keys (16 x 16).
add_square_set("plus", OVER, 16, 16, G_PLUS, 1.05)
add_square_set("minus", OVER, 16, 16, G_MINUS, 1.05)
add_square_set("dplus", OVER, 18, 18, G_PLUS)
add_square_set("dminus", OVER, 18, 18, G_MINUS)
add_square_set("moveUpButton", OVER, 17, 12, G_UP, 1.1)
add_square_set("moveDownButton", OVER, 17, 12, G_DOWN, 1.1)
add_square_set("addEffect", OVER, 16, 16, G_PLUS, 1.05)
add_square_set("removeEffect", OVER, 16, 16, G_MINUS, 1.05)
add_square_set("showEditor", OVER, 16, 16, G_EDITOR, 1.1)
add_square_set("showEngine", OVER, 16, 16, G_ENGINE, 1.1)

# Track header keys (19 x 20).
for name, state, glyph in (("muteoff", "off", G_MUTE_OFF), ("mutehoover", "over", G_MUTE_OFF),
                           ("muteactive", "down", G_MUTE_ON), ("fxoff", "off", G_FX),
                           ("fxhoover", "over", G_FX), ("fxactive", "down", G_FX)):
    add(name, 19, 20, square_button(19, 20, state, glyph, 0.95))


# ---------------------------------------------------------------------------
# Meters: two LED columns; the lit image shows every segment on, the unlit one
# every segment off. The program draws the unlit image over the top rows.

def meter(w, h, lit, outline):
    segs = ""
    y = h - 2
    while y >= 1:
        f = (h - 2 - y) / (h - 3)  # 0 at the bottom, 1 at the top
        if f < 0.62:
            colour = ("#35e60a", "#0d3305")
        elif f < 0.86:
            colour = ("#f2c230", "#3a2c07")
        else:
            colour = ("#ff2a2a", "#3d0808")
        c = colour[0] if lit else colour[1]
        top = max(y - 1, 1)
        for x in (2, 6):
            segs += f'<rect x="{x}" y="{top}" width="3" height="{y - top + 1}" fill="{c}"/>'
        y -= 3
    frame = (f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" fill="#000" '
             f'stroke="{GOLD_DARK if outline else "#2a2a2a"}" stroke-width="1"/>')
    return svg(w, h, frame + segs)


add("vuStereofullMeterBig", 11, 70, meter(11, 70, True, False))
add("vuStereonoMeterBig", 11, 70, meter(11, 70, False, False))
add("vuoutlinefullMeter", 11, 42, meter(11, 42, True, True))
add("vuoutlinenoMeter", 11, 42, meter(11, 42, False, True))

# ---------------------------------------------------------------------------
# Sliders

# Master volume: the lane is a 2-pixel groove; the thumb (32 x 18) is a fader
# cap centred over the lane, 16 pixels in from the slider's left edge.
add("sliderVerticalLane", 2, 70, svg(2, 70,
    '<rect x="0" y="0" width="1" height="70" fill="#000"/><rect x="1" y="0" width="1" height="70" fill="#5a4a2a"/>'))
add("sliderVertical", 32, 18, svg(32, 18, f"""
<linearGradient id="cap" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#6a6a6a"/><stop offset="0.48" stop-color="#1c1c1c"/>
  <stop offset="0.52" stop-color="#0a0a0a"/><stop offset="1" stop-color="#3a3a3a"/></linearGradient>
<rect x="8.5" y="1.5" width="15" height="15" rx="2.5" fill="url(#cap)" stroke="url(#gGold)" stroke-width="1"/>
<rect x="10" y="8.5" width="12" height="1" fill="{GOLD_LIGHT}"/>
<rect x="10" y="5" width="12" height="0.8" fill="#ffffff" fill-opacity="0.25"/>
<rect x="10" y="12.2" width="12" height="0.8" fill="#ffffff" fill-opacity="0.15"/>
"""))

# Track volume: a horizontal groove under a 24 x 12 thumb whose centre runs
# from x = 23 to 103 of the 122 x 18 back image.
add("sliderback", 122, 18, svg(122, 18, f"""
<rect x="0.5" y="0.5" width="121" height="17" rx="3" fill="#0b0b0b" stroke="#2e2e2e"/>
<rect x="12" y="8" width="98" height="2" rx="1" fill="#000" stroke="#4a3a1a" stroke-width="0.6"/>
<rect x="12" y="8" width="98" height="1" fill="{MAROON}" fill-opacity="0.8"/>
""" + "".join(f'<rect x="{12 + i * 9.8:.1f}" y="13" width="1" height="2" fill="#5a4a2a"/>' for i in range(11))))
add("sliderthumb", 24, 12, svg(24, 12, f"""
<linearGradient id="cap" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#777"/><stop offset="0.5" stop-color="#222"/><stop offset="1" stop-color="#0a0a0a"/></linearGradient>
<rect x="4.5" y="0.5" width="15" height="11" rx="2.5" fill="url(#cap)" stroke="url(#gGold)"/>
<rect x="11.5" y="2" width="1" height="8" fill="{GOLD_LIGHT}"/>
"""))

# ---------------------------------------------------------------------------
# Panels and strips

# The position display window of the global controls (122 x 70).
add("globalWindow", 122, 70, svg(122, 70, f"""
<linearGradient id="bezel" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#3c3c3c"/><stop offset="1" stop-color="#0a0a0a"/></linearGradient>
<radialGradient id="lcd" cx="0.5" cy="0.45" r="0.7">
  <stop offset="0" stop-color="#0c2208"/><stop offset="1" stop-color="#020602"/></radialGradient>
<rect x="0.5" y="0.5" width="121" height="69" rx="6" fill="url(#bezel)" stroke="url(#gGold)"/>
<rect x="4.5" y="10.5" width="113" height="45" rx="3" fill="url(#lcd)" stroke="#000"/>
<rect x="5" y="11" width="112" height="1" fill="#ffffff" fill-opacity="0.08"/>
<text x="7" y="8.3" font-family="Nimbus Sans" font-weight="bold" font-size="6.5" letter-spacing="1.2"
  fill="{GOLD}">POSITION</text>
<circle cx="112" cy="5.5" r="1.6" fill="{MAROON_LIGHT}" stroke="#000" stroke-width="0.4"/>
"""))

# The audio editor's display box (95 x 53) behind its position and rate labels.
add("instrumentBox", 95, 53, svg(95, 53, f"""
<linearGradient id="bezel" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#3c3c3c"/><stop offset="1" stop-color="#0a0a0a"/></linearGradient>
<radialGradient id="lcd" cx="0.5" cy="0.45" r="0.7">
  <stop offset="0" stop-color="#0c2208"/><stop offset="1" stop-color="#020602"/></radialGradient>
<rect x="0.5" y="0.5" width="94" height="52" rx="5" fill="url(#bezel)" stroke="url(#gGold)"/>
<rect x="3.5" y="3.5" width="88" height="46" rx="3" fill="url(#lcd)" stroke="#000"/>
<rect x="4" y="26" width="87" height="1" fill="{GOLD_DARK}" fill-opacity="0.6"/>
"""))

# The track controls column (175 wide, tall enough for many tracks).
add("trackcontrolsbg", 175, 1024, svg(175, 1024, f"""
<linearGradient id="col" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="#1e1e1e"/><stop offset="0.85" stop-color="#2a2a2a"/>
  <stop offset="1" stop-color="#121212"/></linearGradient>
<rect width="175" height="1024" fill="url(#col)"/>
<rect x="174" width="1" height="1024" fill="{GOLD_DARK}"/>
"""))


def trackbar(tint_top, tint_bottom, edge):
    return svg(175, 52, f"""
<linearGradient id="bar" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="{tint_top}"/><stop offset="1" stop-color="{tint_bottom}"/></linearGradient>
<rect width="175" height="52" fill="url(#bar)"/>
<rect x="0" y="1" width="175" height="1" fill="#ffffff" fill-opacity="0.12"/>
<rect x="0" y="51" width="175" height="1" fill="#000"/>
<rect x="0" y="1" width="3" height="50" fill="{edge}"/>
<rect x="129" y="3" width="23" height="46" rx="3" fill="#000" fill-opacity="0.35"/>
""")


add("trackbar_red", 175, 52, trackbar("#5a0a1a", "#24040a", MAROON_LIGHT))
add("trackbar_gold", 175, 52, trackbar("#3e3626", "#16130d", GOLD))

add("instrumentname", 122, 18, svg(122, 18, f"""
<rect x="0.5" y="0.5" width="121" height="17" rx="3" fill="#070707" stroke="{GOLD_DARK}" stroke-opacity="0.8"/>
<rect x="1" y="1" width="120" height="1" fill="#000"/>
"""))

# The ruler strip (21 pixels high); the wide pieces are stretched by the program.
RULER = """<linearGradient id="rul" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="{a}"/><stop offset="1" stop-color="{b}"/></linearGradient>
<rect width="{w}" height="21" fill="url(#rul)"/>
<rect width="{w}" height="1" y="0" fill="#ffffff" fill-opacity="0.12"/>
<rect width="{w}" height="1" y="20" fill="#000"/>"""


def ruler(w, a, b, extra=""):
    return svg(w, 21, RULER.format(w=w, a=a, b=b) + extra)


add("topbar_middle", 8, 21, ruler(8, "#3a3a3a", "#121212"))
add("topbar_playing", 8, 21, ruler(8, "#a01a34", MAROON_DARK))
add("topbar_rangeoff", 8, 21, ruler(8, "#6a5426", "#2a2010"))
add("topbar_rangeon", 8, 21, ruler(8, "#e6bd5e", "#7a5a1a"))
EDGE = '<rect x="{x}" y="0" width="1" height="21" fill="{c}"/>'
add("topbar_end", 2, 21, ruler(2, "#3a3a3a", "#121212", EDGE.format(x=1, c="#000") + EDGE.format(x=0, c=GOLD_DARK)))
add("topbar_right_end", 2, 21, ruler(2, "#3a3a3a", "#121212", EDGE.format(x=0, c="#000") + EDGE.format(x=1, c=GOLD_DARK)))
add("topbar_mid_section", 2, 21, ruler(2, "#3a3a3a", "#121212", EDGE.format(x=0, c=GOLD_DARK) + EDGE.format(x=1, c="#000")))
add("tickmark", 2, 12, svg(2, 12, f'<rect width="1" height="12" fill="{GOLD_LIGHT}"/>'
                            '<rect x="1" width="1" height="12" fill="#000" fill-opacity="0.7"/>'))

# ---------------------------------------------------------------------------
# The pictures on the main panel

add("logo_emb_gold2", 295, 69, svg(295, 69, f"""
<linearGradient id="txt" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#fff3c4"/><stop offset="0.45" stop-color="{GOLD}"/>
  <stop offset="0.55" stop-color="#a9802c"/><stop offset="1" stop-color="#f0d27a"/></linearGradient>
<g font-family="P052" font-style="italic" font-weight="bold" font-size="54">
  <text x="12" y="52" fill="#000" fill-opacity="0.75" transform="translate(2,2.5)">Nadavo</text>
  <text x="12" y="52" fill="#fff8dc" fill-opacity="0.55" transform="translate(-0.8,-0.8)">Nadavo</text>
  <text x="12" y="52" fill="url(#txt)" stroke="#5a4010" stroke-width="0.6">Nadavo</text>
</g>
<path d="M200 38 q6 -16 12 0 t12 0 t12 0 t12 0 t12 0 t12 0" fill="none" stroke="url(#gGold)" stroke-width="2.2"
  stroke-linecap="round"/>
"""))

add("recorder", 111, 24, svg(111, 24, f"""
<text x="55.5" y="16.5" text-anchor="middle" font-family="Nimbus Sans" font-weight="bold" font-size="14"
  letter-spacing="2.6" fill="#000" fill-opacity="0.7" transform="translate(1,1)">RECORDER</text>
<text x="55.5" y="16.5" text-anchor="middle" font-family="Nimbus Sans" font-weight="bold" font-size="14"
  letter-spacing="2.6" fill="{WHITE}">RECORDER</text>
<rect x="4" y="20" width="103" height="1.2" fill="{MAROON_LIGHT}"/>
<rect x="4" y="21.2" width="103" height="0.8" fill="{GOLD_DARK}"/>
"""))


def microphone():
    """Gradients, the grille pattern and the head's clip shared by the microphone pictures."""
    return f"""
<linearGradient id="head" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="#0c0c0c"/><stop offset="0.35" stop-color="#5a5a5a"/>
  <stop offset="0.55" stop-color="#2a2a2a"/><stop offset="1" stop-color="#050505"/></linearGradient>
<linearGradient id="body" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="#1a0004"/><stop offset="0.4" stop-color="#b0243e"/>
  <stop offset="0.6" stop-color="{MAROON}"/><stop offset="1" stop-color="#1a0004"/></linearGradient>
<linearGradient id="ring" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="#5a4010"/><stop offset="0.4" stop-color="{GOLD_LIGHT}"/>
  <stop offset="0.7" stop-color="{GOLD}"/><stop offset="1" stop-color="#4a3408"/></linearGradient>
<pattern id="mesh" width="4" height="4" patternUnits="userSpaceOnUse" patternTransform="rotate(45)">
  <rect width="4" height="4" fill="none"/><rect width="1" height="4" fill="#000" fill-opacity="0.55"/>
  <rect width="4" height="1" fill="#000" fill-opacity="0.55"/></pattern>
<clipPath id="headclip"><rect x="31" y="6" width="52" height="84" rx="26"/></clipPath>"""


add("mike", 114, 160, svg(114, 160, microphone() + """
<path d="M22 52 V70 A35 35 0 0 0 92 70 V52" fill="none" stroke="#000" stroke-width="6" stroke-opacity="0.6"/>
<path d="M22 52 V70 A35 35 0 0 0 92 70 V52" fill="none" stroke="url(#ring)" stroke-width="3.5"/>
<rect x="31" y="6" width="52" height="84" rx="26" fill="url(#head)"/>
<rect x="31" y="6" width="52" height="84" fill="url(#mesh)" clip-path="url(#headclip)"/>
<rect x="31" y="6" width="52" height="84" rx="26" fill="none" stroke="url(#ring)" stroke-width="2"/>
<rect x="30" y="44" width="54" height="7" fill="url(#ring)"/>
<ellipse cx="47" cy="26" rx="8" ry="14" fill="#ffffff" fill-opacity="0.12"/>
<path d="M36 90 H78 L72 118 H42 Z" fill="url(#body)" stroke="#000" stroke-width="0.8"/>
<rect x="40" y="100" width="34" height="3" fill="url(#ring)"/>
<rect x="42" y="118" width="30" height="5" rx="1" fill="url(#ring)"/>
<rect x="54" y="123" width="6" height="24" fill="url(#head)"/>
<rect x="54.5" y="104" width="5" height="24" fill="none"/>
<path d="M57 105 V140" stroke="#000" stroke-opacity="0.3"/>
<ellipse cx="57" cy="150" rx="30" ry="6" fill="#000" fill-opacity="0.5"/>
<ellipse cx="57" cy="148" rx="28" ry="5" fill="url(#head)" stroke="url(#ring)" stroke-width="1.2"/>
<circle cx="22" cy="52" r="3" fill="url(#ring)"/><circle cx="92" cy="52" r="3" fill="url(#ring)"/>
"""))


def app_icon(size=128):
    """The application icon: a gold-ringed microphone on a maroon tile."""
    return svg(size, size, microphone() + f"""
<linearGradient id="tile" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0" stop-color="#000"/><stop offset="1" stop-color="{MAROON}"/></linearGradient>
<rect x="4" y="4" width="120" height="120" rx="24" fill="url(#tile)" stroke="url(#gGold)" stroke-width="4"/>
<g transform="translate(24,10) scale(0.72)">
  <rect x="31" y="6" width="52" height="84" rx="26" fill="url(#head)"/>
  <rect x="31" y="6" width="52" height="84" fill="url(#mesh)" clip-path="url(#headclip)"/>
  <rect x="31" y="6" width="52" height="84" rx="26" fill="none" stroke="url(#ring)" stroke-width="4"/>
  <rect x="30" y="44" width="54" height="8" fill="url(#ring)"/>
  <path d="M16 52 V70 A41 41 0 0 0 98 70 V52" fill="none" stroke="url(#ring)" stroke-width="6"/>
  <rect x="52" y="110" width="10" height="22" fill="url(#ring)"/>
  <rect x="34" y="130" width="46" height="8" rx="3" fill="url(#ring)"/>
</g>
""", view="0 0 128 128")


def small_app_icon():
    """The icon for 32 pixels and less: the same picture with bolder strokes."""
    return svg(128, 128, microphone() + f"""
<linearGradient id="tile" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0" stop-color="#000"/><stop offset="1" stop-color="{MAROON}"/></linearGradient>
<rect x="5" y="5" width="118" height="118" rx="22" fill="url(#tile)" stroke="{GOLD}" stroke-width="8"/>
<rect x="43" y="12" width="42" height="62" rx="21" fill="#2a2a2a" stroke="{GOLD_LIGHT}" stroke-width="8"/>
<rect x="43" y="40" width="42" height="7" fill="{GOLD_LIGHT}"/>
<path d="M27 46 V54 A37 37 0 0 0 101 54 V46" fill="none" stroke="{GOLD}" stroke-width="10"/>
<rect x="58" y="90" width="12" height="18" fill="{GOLD}"/>
<rect x="36" y="104" width="56" height="11" rx="4" fill="{GOLD}"/>
""")


add("appicon", 128, 128, app_icon())

# ---------------------------------------------------------------------------


def render(svg_text, path, w, h, workdir):
    src = os.path.join(workdir, "in.svg")
    with open(src, "w", encoding="utf-8") as f:
        f.write(svg_text)
    subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-o", path, src], check=True)


def main():
    if shutil.which("rsvg-convert") is None:
        sys.exit("rsvg-convert is missing: apt-get install librsvg2-bin")
    os.makedirs(IMAGES_DIR, exist_ok=True)
    for old in os.listdir(IMAGES_DIR):
        if old.endswith(".png"):
            os.remove(os.path.join(IMAGES_DIR, old))
    with tempfile.TemporaryDirectory() as work:
        for name, (w, h, text) in sorted(IMAGES.items()):
            render(text, os.path.join(IMAGES_DIR, name + ".png"), w, h, work)
        icon_svg = app_icon()
        scalable = os.path.join(ICONS_DIR, "scalable", "apps")
        os.makedirs(scalable, exist_ok=True)
        with open(os.path.join(scalable, ICON_NAME + ".svg"), "w", encoding="utf-8") as f:
            f.write(icon_svg)
        for size in ICON_SIZES:
            folder = os.path.join(ICONS_DIR, f"{size}x{size}", "apps")
            os.makedirs(folder, exist_ok=True)
            text = small_app_icon() if size <= 32 else icon_svg
            render(text, os.path.join(folder, ICON_NAME + ".png"), size, size, work)
    with open(os.path.join(IMAGES_DIR, "images.txt"), "w", encoding="utf-8") as f:
        f.write("# name width height (generated by resources/artwork/make_artwork.py)\n")
        for name, (w, h, _) in sorted(IMAGES.items()):
            f.write(f"{name} {w} {h}\n")
    print(f"{len(IMAGES)} images, icon in {len(ICON_SIZES)} sizes")


if __name__ == "__main__":
    main()
