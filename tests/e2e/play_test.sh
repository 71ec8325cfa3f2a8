#!/usr/bin/env bash
# A song named on the command line opens; Space plays it and Space stops it:
# the position display shows another time than before.
set -u
source "$(dirname "$0")/e2e_lib.sh"
E2E_APP="$(realpath "$1")"; tool="$(realpath "$2")"
e2e_init play
sox -n -r 44100 -c 2 -b 16 "$E2E_WORK/tone.wav" synth 20 sine 440 vol 0.3
"$tool" new "$E2E_WORK/tone.wav" -o "$E2E_WORK/song.nvz" >/dev/null 2>&1 || { e2e_fail "nadavo new failed"; exit 1; }
e2e_start_display && e2e_start_jack && e2e_start_app "$E2E_WORK/song.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - song$" 30 >/dev/null || e2e_fail "the song did not open"

display() { e2e_shot "$1-screen"; e2e_crop "$1-screen" 472 88 122 70 "$1"; }
display before
e2e_click 440 120                                   # the panel's background takes the keys
e2e_key space
sleep 2
e2e_key space
sleep 0.5
display after
differing=$(compare -metric AE "$E2E_ARTEFACTS/before.png" "$E2E_ARTEFACTS/after.png" null: 2>&1)
[ "${differing%% *}" -gt 50 ] 2>/dev/null || e2e_fail "the position display did not change ($differing pixels differ)"
e2e_close_app
e2e_finish
