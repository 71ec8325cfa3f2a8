#!/usr/bin/env bash
# A second launch with a song (as a file manager's "Open with" does) hands the
# song to the running program and ends; the running program opens it.
set -u
source "$(dirname "$0")/e2e_lib.sh"
E2E_APP="$(realpath "$1")"; tool="$(realpath "$2")"
e2e_init second_launch
sox -n -r 44100 -c 2 -b 16 "$E2E_WORK/tone.wav" synth 3 sine 440 vol 0.3
"$tool" new "$E2E_WORK/tone.wav" -o "$E2E_WORK/Second Song.nvz" >/dev/null 2>&1 || { e2e_fail "nadavo new failed"; exit 1; }
e2e_start_display && e2e_start_jack && e2e_start_app || exit 1
first=$E2E_PID

(cd "$E2E_WORK" && timeout 20 "$E2E_APP" "Second Song.nvz" >>"$E2E_WORK/second.log" 2>&1)
rc=$?
[ $rc -eq 0 ] || e2e_fail "the second launch ended with $rc"
e2e_wait_window "^Nadavo Recorder - Second Song$" 20 >/dev/null || e2e_fail "the running program did not open the song"
kill -0 "$first" 2>/dev/null || e2e_fail "the first program is gone"
[ "$(xdotool search --onlyvisible --name '^Nadavo Recorder' | wc -l)" -eq 1 ] || e2e_fail "more than one main window"
e2e_close_app
e2e_finish
