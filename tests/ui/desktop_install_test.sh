#!/usr/bin/env bash
# Installs the build into a scratch prefix with `cmake --install` and checks the
# desktop integration there: the launcher, the song file type and the icons,
# then asks GLib (as a file manager would) what a song archive is and which
# program opens it.
# usage: desktop_install_test.sh BUILD_DIR
set -euo pipefail
build="$1"
py=/usr/bin/python3

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
share="$prefix/share"
[ -x "$prefix/bin/nadavo-recorder" ] || fail "the program is not installed"
# Help opens the manual beside the program; every picture it shows is there.
manual="$prefix/bin/User Manual.html"
[ -f "$manual" ] || fail "no user manual beside the program"
grep -o 'src="[^"]*"' "$manual" | sed 's/^src="//; s/"$//; s/%20/ /g' | while read -r picture; do
    [ -f "$prefix/bin/$picture" ] || fail "the manual's picture $picture is not installed"
done

# The launcher.
desktop="$share/applications/nadavo-recorder.desktop"
[ -f "$desktop" ] || fail "no launcher at $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the launcher"
grep -qx 'Exec=nadavo-recorder %f' "$desktop" || fail "the launcher does not pass the file on"
grep -qx 'Icon=nadavo-recorder' "$desktop" || fail "the launcher names another icon"
grep -qx 'MimeType=application/x-nadavo-song;' "$desktop" || fail "the launcher does not open songs"

# The song file type.
xml="$share/mime/packages/nadavo-recorder.xml"
[ -f "$xml" ] || fail "no file type at $xml"
xmllint --noout "$xml" || fail "the file type is not well-formed XML"
"$py" - "$xml" <<'EOF' || fail "the file type says something else"
import sys
import xml.etree.ElementTree as ET
ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
root = ET.parse(sys.argv[1]).getroot()
types = root.findall("m:mime-type", ns)
assert [t.get("type") for t in types] == ["application/x-nadavo-song"], types
t = types[0]
assert [c.text for c in t.findall("m:comment", ns)] == ["Nadavo Recorder song"]
assert [s.get("type") for s in t.findall("m:sub-class-of", ns)] == ["application/zip"]
globs = t.findall("m:glob", ns)
assert [g.get("pattern") for g in globs] == ["*.nvz"], globs
assert globs[0].get("case-sensitive", "false") != "true"
EOF
update-mime-database "$share/mime" >/dev/null || fail "update-mime-database rejects the file type"
grep -q '^[0-9]*:application/x-nadavo-song:\*\.nvz$' "$share/mime/globs2" || fail "no case-insensitive *.nvz glob"
grep -qx 'application/x-nadavo-song application/zip' "$share/mime/subclasses" || fail "not a kind of zip"

# What a file manager sees: an archive with an upper-case extension is a song,
# and the launcher is the program that opens it.
export XDG_DATA_DIRS="$share:/usr/share" XDG_DATA_HOME="$prefix/data" XDG_CONFIG_HOME="$prefix/config"
export PATH="$prefix/bin:$PATH"
mkdir -p "$prefix/work"
"$py" -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").writestr("Main.nvc", "x")' "$prefix/work/My Song.NVZ"
type=$(gio info -a standard::content-type "$prefix/work/My Song.NVZ" | sed -n 's/^ *standard::content-type: //p')
[ "$type" = application/x-nadavo-song ] || fail "a song archive is seen as '$type'"
update-desktop-database "$share/applications"
# (The answer is read whole first: grep -q ending early would break gio's pipe.)
apps=$(gio mime application/x-nadavo-song)
grep -q 'nadavo-recorder.desktop' <<<"$apps" || fail "no program opens songs: $apps"

# The icons: every hicolor size as a PNG of that size, and a scalable SVG, for
# the program and for its songs.
for size in 16 22 24 32 48 64 128 256; do
    for icon in apps/nadavo-recorder mimetypes/application-x-nadavo-song; do
        png="$share/icons/hicolor/${size}x${size}/$icon.png"
        [ -f "$png" ] || fail "missing $png"
        "$py" - "$png" "$size" <<'EOF' || fail "$png is not a ${size}x${size} PNG"
import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR"
assert struct.unpack(">II", data[16:24]) == (int(sys.argv[2]),) * 2
EOF
    done
done
for svg in apps/nadavo-recorder mimetypes/application-x-nadavo-song; do
    xmllint --noout "$share/icons/hicolor/scalable/$svg.svg" || fail "bad scalable icon $svg"
done
echo "desktop integration installed and checked in $prefix"
