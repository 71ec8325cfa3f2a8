#!/usr/bin/env bash
# File > Export > MP3 through the file chooser and the export window: the MP3
# that LAME writes reads in sox as long as the song.
set -u
source "$(dirname "$0")/e2e_lib.sh"
E2E_APP="$(realpath "$1")"; tool="$(realpath "$2")"
e2e_init export_mp3
command -v lame >/dev/null || { echo "skipped: no lame"; exit 0; }
# Long enough for the export window to stay up while the file chooser closes.
sox -n -r 44100 -c 2 -b 16 "$E2E_WORK/tone.wav" synth 90 sine 440 vol 0.3
"$tool" new "$E2E_WORK/tone.wav" -o "$E2E_WORK/song.nvz" >/dev/null 2>&1 || { e2e_fail "nadavo new failed"; exit 1; }
"$tool" render "$E2E_WORK/song.nvz" "$E2E_WORK/reference.aif" >/dev/null 2>&1 || { e2e_fail "nadavo render failed"; exit 1; }
e2e_start_display && e2e_start_jack && e2e_start_app "$E2E_WORK/song.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - song$" 30 >/dev/null || e2e_fail "the song did not open"

e2e_menu 27 7 2                                     # File > Export > MP3
e2e_choose_file "$E2E_WORK/My Mix"                  # ".mp3" is added
e2e_wait_window "^Bouncing song into file My Mix.mp3...$" 10 >/dev/null || e2e_fail "no export window"
e2e_wait_for 60 test -s "$E2E_WORK/My Mix.mp3" || e2e_fail "no My Mix.mp3 written"
e2e_wait_for 20 bash -c "! xdotool search --onlyvisible --name '^Bouncing' >/dev/null 2>&1" \
  || e2e_fail "the export window stayed open"
xdotool search --onlyvisible --name "^Export failed$" >/dev/null 2>&1 && e2e_fail "the export reported a failure"
e2e_close_app

expected=$(soxi -D "$E2E_WORK/reference.aif" 2>/dev/null)
got=$(soxi -D "$E2E_WORK/My Mix.mp3" 2>/dev/null)
[ "$(soxi -t "$E2E_WORK/My Mix.mp3" 2>/dev/null)" = mp3 ] || e2e_fail "My Mix.mp3 is not an MP3 file"
echo "the MP3 lasts $got s, the song $expected s"
# The encoder adds at most a frame or two of padding.
python3 -c "import sys; sys.exit(0 if abs(float('$got' or 0) - float('$expected' or -1)) < 0.1 else 1)" \
  || e2e_fail "the MP3 lasts $got s, the song $expected s"
leftovers=$(ls "$E2E_WORK" | grep -c "_temp")
[ "$leftovers" -eq 0 ] || e2e_fail "temporary files were left: $(ls "$E2E_WORK")"
e2e_finish
