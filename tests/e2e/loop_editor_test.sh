#!/usr/bin/env bash
# A tabla loop edited note by note in the loop editor, as a user would:
#   the song (a soundtrack and a Tabla track with a loop of DHA, NA, GE, NA on
#   four beats) opens; a double-click on the loop opens the loop
#   editor, whose rows are named by the tabla's strokes; a TIN is added with
#   the mouse at tick 1100, OK, Save.
# `nadavo render` of the saved song differs from the original's exactly from
# where the note was added. The same edit on the original song, then Undo in
# the song and Save, gives back the original song.
# Usage: loop_editor_test.sh PROGRAM TOOL SONG_HELPER
set -u
source "$(dirname "$0")/e2e_lib.sh"
E2E_APP="$(realpath "$1")"; tool="$(realpath "$2")"; helper="$(realpath "$3")"
e2e_init loop_editor
cd "$E2E_WORK" || exit 1
sox -n -r 44100 -c 2 -b 16 backing.wav synth 6 sine 220 vol 0.05
"$helper" song.nvz backing.wav >helper.log 2>&1 || { e2e_fail "the song could not be made"; exit 1; }
cp song.nvz original.nvz
"$tool" render original.nvz before.aif >render.log 2>&1 || { e2e_fail "the original song did not render"; exit 1; }
e2e_start_display && e2e_start_jack || exit 1

# The main panel: rows begin at x 183 (a beat is 60 pixels, 15 a quarter beat),
# 51 pixels a track under a 21-pixel ruler: the Tabla track (1) at y 244..294.
loop_x=$((183 + 8 * 15)); loop_y=270

# The loop editor's window draws its own title bar (26 pixels) inside a
# one-pixel frame; its content is laid out from its top left corner.
editor_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$editor_wid")"
  CX=$((X + 1)); CY=$((Y + 27)); CW=$((WIDTH - 2)); CH=$((HEIGHT - 28))
}
editor_click() {
  xdotool mousemove --sync $((CX + $1)) $((CY + $2)) click 1
  sleep 0.3
}
# The fraction of light pixels in a row of the row-name column (content x 0..96),
# 12 pixels a row from the grid's top at y 64, which shows GE (42), the loop's
# highest note.
top_note=42
row_light() {
  local y=$((64 + (top_note - $1) * 12))
  convert editor.png -crop "90x11+$((CX + 3 - X))+$((CY + y - Y))" +repage -colorspace Gray -threshold 60% \
    -format "%[fx:mean]" info:
}

# Double-clicks the loop and adds a TIN (40) at tick 1100 with the mouse, then
# OK. With "check", first checks the rows' names on the screen.
edit_loop() {
  xdotool mousemove --sync $((E2E_PX + loop_x)) $((E2E_PY + loop_y)) click --repeat 2 --delay 80 1
  editor_wid=$(e2e_wait_window "^Loop Editor - Teental \(Tabla\)$" 20)
  [ -n "$editor_wid" ] || { e2e_fail "a double-click on the loop opened no loop editor"; return 1; }
  sleep 1
  editor_geometry
  if [ "${1-}" = check ]; then
    import -window "$editor_wid" editor.png 2>/dev/null
    cp editor.png "$E2E_ARTEFACTS/editor-opened.png"
    # The tabla names 36 DHA up to 53 KA and no note below 36.
    local note
    for note in 42 41 40 39 38 37 36; do
      [ "$(row_light $note | awk '{ print ($1 > 0.01) }')" = 1 ] || e2e_fail "the row of note $note has no name"
    done
    for note in 35 34 33 32; do
      [ "$(row_light $note | awk '{ print ($1 == 0) }')" = 1 ] || e2e_fail "the row of note $note has a name"
    done
  fi
  # Add mode (the second tool button), then the note: x 96 + 1100 / 2, GE's row 2 rows above TIN's.
  editor_click $((CW - 334 + 26 + 12)) 20
  editor_click $((96 + 550)) $((64 + (42 - 40) * 12 + 6))
  import -window "$editor_wid" "$E2E_ARTEFACTS/editor-note-added-$2.png" 2>/dev/null
  editor_click 48 $((CH - 30 + 12))                  # OK
  e2e_wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Loop Editor' >/dev/null 2>&1" \
    || e2e_fail "OK did not close the loop editor"
}
save() { e2e_save "$1"; }

# Run 1: the note added, OK, Save.
cp song.nvz undone.nvz
e2e_start_app "$E2E_WORK/song.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - song$" 30 >/dev/null || e2e_fail "the song did not open"
edit_loop check 1 || { e2e_finish; exit 1; }
save song.nvz
e2e_close_app
"$tool" render song.nvz after.aif >>render.log 2>&1 || e2e_fail "the edited song did not render"

# The renders are equal up to the added stroke's start (tick 1100 is sample
# 1100 * 44100 / 960 = 50531.25 at 120 beats a minute) and differ from there on.
/usr/bin/python3 - before.aif after.aif <<'PY' || e2e_fail "the edit does not sound where the note was added"
import array, sys, warnings
warnings.simplefilter('ignore', DeprecationWarning)
import aifc

def samples(path):
    with aifc.open(path) as f:
        data = f.readframes(f.getnframes())
        width = f.getsampwidth()
    if width == 2:
        values = array.array('h', data)
        values.byteswap()
        return list(values)
    # 24 bits, big-endian
    return [int.from_bytes(data[i:i + 3], 'big', signed=True) for i in range(0, len(data), 3)]

a, b = samples(sys.argv[1]), samples(sys.argv[2])
frames = min(len(a), len(b)) // 2
first = next((i for i in range(frames) if a[2 * i] != b[2 * i] or a[2 * i + 1] != b[2 * i + 1]), None)
onset = 50531
print("first differing frame:", first, "expected from", onset)
if first is None or not onset - 1 <= first <= onset + 64:
    sys.exit(1)
if sum(abs(b[i] - a[i]) for i in range(2 * onset, 2 * (onset + 4410))) == 0:
    sys.exit(1)
PY

# Run 2, on the original again: the same edit, then Undo in the song (saving
# clears the song's history, so before the Save), then Save: the old song.
e2e_start_app "$E2E_WORK/undone.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - undone$" 30 >/dev/null || e2e_fail "the song did not open again"
edit_loop - 2 || { e2e_finish; exit 1; }
e2e_click 158 145                                   # undoButton
sleep 0.5
save undone.nvz
e2e_close_app
"$tool" render undone.nvz undone.aif >>render.log 2>&1 || e2e_fail "the song did not render after the undo"
cmp -s before.aif undone.aif || e2e_fail "after Undo and Save the song does not render as before"
for entry in Main.nvc $(unzip -Z1 original.nvz | grep -i '\.mid$'); do
  cmp -s <(unzip -p original.nvz "$entry") <(unzip -p undone.nvz "$entry") || e2e_fail "$entry differs after Undo and Save"
done
[ "$(unzip -Z1 original.nvz | sort)" = "$(unzip -Z1 undone.nvz | sort)" ] || e2e_fail "the archive holds other files after Undo and Save"
e2e_finish
