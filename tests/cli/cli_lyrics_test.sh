#!/usr/bin/env bash
# `nadavo lyrics` as a script sees it: the sets of an archive made by another
# zip writer as JSON, imports of UltraStar and LRC files saved into the
# archive's Lyrics.nvc, and failures that leave the archive as it was.
set -u
tool="$1"
composition="$2"   # a composition file to pack as Main.nvc
python=/usr/bin/python3; [ -x "$python" ] || python=python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export NADAVO_HOME="$work/home"
mkdir -p "$NADAVO_HOME" "$work/songs"
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

"$python" - "$work" "$composition" <<'PY'
import sys, zipfile
work, composition = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(work + "/songs/song.nvz", "w", zipfile.ZIP_DEFLATED) as z:
    z.write(composition, "Main.nvc")
    z.writestr("Lyrics.nvc", "CSV;90\n1;Verse;Sans;4;Hel;0;0\n1;Verse;Sans;4.5;lo;1;1\n")
PY
printf '#TITLE:Duet\r\n#BPM:300\r\n#GAP:1000\r\n: 0 4 5 Sing\r\n: 10 4 5  on\r\n- 14\r\n* 20 4 5 high\r\nE\r\n' >"$work/Duet Part.txt"
printf '\xef\xbb\xbf[ti:Words]\n[00:02.00]<00:02.00>one <00:02.50>two\n[00:04.00]three\n' >"$work/words.lrc"
printf '[ti:Nothing timed]\njust words\n' >"$work/empty.lrc"
cd "$work"

# Prints "python-expression-result" for the JSON in $1.
json() { "$python" -c "import json, sys; d = json.loads(sys.argv[1]); print($2)" "$1" 2>/dev/null; }

out=$(timeout 60 "$tool" lyrics songs/song.nvz 2>err </dev/null); rc=$?
check "lyrics on a song exits 0 (got $rc: $(tr '\r' '|' <err))" '[ $rc -eq 0 ]'
check "the tempo and the set come from Lyrics.nvc" \
  '[ "$(json "$out" "d[\"lyricsTempo\"], [(s[\"id\"], s[\"name\"], s[\"font\"], len(s[\"items\"])) for s in d[\"sets\"]]")" = "90.0 [(1, '"'"'Verse'"'"', '"'"'Sans'"'"', 2)]" ]'
check "items carry position, text, spaceAfter, lineEnd and line" \
  '[ "$(json "$out" "[(i[\"position\"], i[\"text\"], i[\"spaceAfter\"], i[\"lineEnd\"], i[\"line\"]) for i in d[\"sets\"][0][\"items\"]]")" = "[(4.0, '"'"'Hel'"'"', False, False, 1), (4.5, '"'"'lo'"'"', True, True, 1)]" ]'

# UltraStar: seconds = 1 + beat / 20, positions in beats at 90 BPM = seconds × 1.5.
out=$(timeout 60 "$tool" lyrics songs/song.nvz --import "Duet Part.txt" 2>err </dev/null); rc=$?
check "importing UltraStar exits 0 (got $rc: $(tr '\r' '|' <err))" '[ $rc -eq 0 ]'
check "the new set is named after the file and timed at the lyrics tempo" \
  '[ "$(json "$out" "[(s[\"name\"], [(i[\"position\"], i[\"text\"]) for i in s[\"items\"]]) for s in d[\"sets\"]][1]")" = "('"'"'Duet Part'"'"', [(1.5, '"'"'Sing'"'"'), (2.25, '"'"'on'"'"'), (3.0, '"'"'high'"'"')])" ]'
check "the archive's Lyrics.nvc holds both sets in the file's format" '"$python" -c "
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
assert \"Main.nvc\" in z.namelist()
lines = z.read(\"Lyrics.nvc\").decode().split(\"\n\")
assert lines[0] == \"CSV;90\", lines
assert lines[1:6] == [\"1;Verse;Sans;4;Hel;0;0\", \"1;Verse;Sans;4.5;lo;1;1\", \"2;Duet Part;Sans;1.5;Sing;1;0\",
                      \"2;Duet Part;Sans;2.25;on;1;1\", \"2;Duet Part;Sans;3;high;1;1\"], lines
" songs/song.nvz'
again=$(timeout 60 "$tool" lyrics songs/song.nvz 2>err </dev/null)
check "the archive reads back as the sets printed after the import" '[ "$(json "$again" "d")" = "$(json "$out" "d")" ]'

# LRC with a byte-order mark: word times, then a line without them.
out=$(timeout 60 "$tool" lyrics songs/song.nvz --import words.lrc 2>err </dev/null); rc=$?
check "importing LRC exits 0 (got $rc: $(tr '\r' '|' <err))" '[ $rc -eq 0 ]'
check "the LRC set follows the others" \
  '[ "$(json "$out" "[(s[\"id\"], s[\"name\"], [(i[\"position\"], i[\"text\"], i[\"lineEnd\"]) for i in s[\"items\"]]) for s in d[\"sets\"]][2]")" = "(3, '"'"'words'"'"', [(3.0, '"'"'one'"'"', False), (3.75, '"'"'two'"'"', True), (6.0, '"'"'three'"'"', True)])" ]'

# Failures: the archive stays byte for byte as it was.
before=$(md5sum songs/song.nvz)
for args in "--import empty.lrc" "--import missing.lrc" "--import Main.nvc"; do
  out=$(timeout 60 "$tool" lyrics songs/song.nvz $args 2>err </dev/null); rc=$?
  check "lyrics $args exits 1 (got $rc)" '[ $rc -eq 1 ]'
  check "lyrics $args says why on standard error" 'grep -q "^nadavo: " err && [ -z "$out" ]'
done
cp songs/song.nvz songs/song.zip
timeout 60 "$tool" lyrics songs/song.zip --import words.lrc >/dev/null 2>err </dev/null; rc=$?
check "importing into an archive not named .nvz exits 1 (got $rc)" '[ $rc -eq 1 ] && grep -q "must end in .nvz" err'
check "a failed import leaves the archive untouched" '[ "$(md5sum songs/song.nvz)" = "$before" ]'
check "no partial archive is left beside it" '[ "$(ls -A songs)" = "$(printf "song.nvz\nsong.zip")" ]'
printf 'plain text' >text.nvz
timeout 60 "$tool" lyrics text.nvz >/dev/null 2>err </dev/null; rc=$?
check "lyrics on a non-archive exits 1 (got $rc)" '[ $rc -eq 1 ] && [ "$(wc -l <err)" -eq 1 ]'

for args in "" "songs/song.nvz --import" "songs/song.nvz --bogus" "songs/song.nvz other.nvz"; do
  timeout 60 "$tool" lyrics $args >/dev/null 2>err </dev/null; rc=$?
  check "lyrics $args is a usage error (got $rc)" '[ $rc -eq 2 ] && grep -q "^usage: nadavo" err'
done
help=$(timeout 60 "$tool" lyrics --help </dev/null); rc=$?
check "lyrics --help exits 0 and shows its usage" '[ $rc -eq 0 ] && grep -q "usage: nadavo lyrics SONG.nvz \[--import FILE\]" <<<"$help"'
check "nadavo --help lists lyrics" '"$tool" --help | grep -q "  lyrics SONG.nvz \[--import FILE\]"'
check "the user's folders are untouched" '[ -z "$(ls -A "$NADAVO_HOME")" ]'
exit $fail
