#!/usr/bin/env bash
# File > Export > Audio through the file chooser: the AIFF lasts as long as the
# song, as the command-line tool renders it.
set -u
source "$(dirname "$0")/e2e_lib.sh"
E2E_APP="$(realpath "$1")"; tool="$(realpath "$2")"
e2e_init export
sox -n -r 44100 -c 2 -b 16 "$E2E_WORK/tone.wav" synth 6 sine 440 vol 0.3
"$tool" new "$E2E_WORK/tone.wav" -o "$E2E_WORK/song.nvz" >/dev/null 2>&1 || { e2e_fail "nadavo new failed"; exit 1; }
"$tool" render "$E2E_WORK/song.nvz" "$E2E_WORK/reference.aif" >/dev/null 2>&1 || { e2e_fail "nadavo render failed"; exit 1; }
e2e_start_display && e2e_start_jack && e2e_start_app "$E2E_WORK/song.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - song$" 30 >/dev/null || e2e_fail "the song did not open"

e2e_menu 27 7 1                                     # File > Export > Audio
e2e_choose_file "$E2E_WORK/mix"                     # ".aif" is added
e2e_wait_for 60 test -s "$E2E_WORK/mix.aif" || e2e_fail "no mix.aif written"
sleep 2
e2e_close_app
expected=$(soxi -s "$E2E_WORK/reference.aif" 2>/dev/null)
got=$(soxi -s "$E2E_WORK/mix.aif" 2>/dev/null)
echo "exported $got samples, the song is $expected samples"
[ -n "$got" ] && [ "$got" = "$expected" ] || e2e_fail "mix.aif has $got samples, the song $expected"
[ "$(soxi -r "$E2E_WORK/mix.aif" 2>/dev/null)" = 44100 ] || e2e_fail "mix.aif is not at the device's rate"
e2e_finish
