#!/usr/bin/env bash
# Loops edited with the mouse in the arrangement view, kept by the Save button:
#   run 1 drags a take to a new place and another take's right edge, saves, closes;
#   run 2 drags both back, drops a WAV file from outside the program onto
#   "YOUR VOICE" (an XDND drag from a helper window, as from a file manager),
#   saves, closes.
# After each run, `nadavo info` on the archive shows the loops where they were left.
set -u
source "$(dirname "$0")/e2e_lib.sh"
E2E_APP="$(realpath "$1")"; tool="$(realpath "$2")"; helper="$(realpath "$3")"
e2e_init arrange
cd "$E2E_WORK" || exit 1
sox -n -r 44100 -c 2 -b 16 backing.wav synth 20 sine 220 vol 0.2
sox -n -r 44100 -c 1 -b 16 verse.wav synth 2 sine 440 vol 0.4   # 16 quarter beats at 120 BPM
sox -n -r 44100 -c 1 -b 16 chorus.wav synth 1 sine 550 vol 0.4  # 8 quarter beats
sox -n -r 44100 -c 1 -b 16 dropped.wav synth 1 sine 660 vol 0.4
"$helper" song song.nvz backing.wav verse.wav@4 chorus.wav@24 >helper.log 2>&1 || { e2e_fail "the song could not be made"; exit 1; }
e2e_start_display && e2e_start_jack || exit 1

# Where things are on the main panel (a beat is 60 pixels, 15 a quarter beat):
# the rows begin at x 183 (split panel 8 + headers 175), "YOUR VOICE" at y 244..294.
row_y=270
x_of() { echo $((183 + $1 * 15)); }

# loops TRACK: the loops of a track in the saved archive, as "name start end" lines.
loops() {
  "$tool" info song.nvz >info.json 2>/dev/null || { echo "nadavo info failed"; return 1; }
  python3 - "$1" <<'PY'
import json, sys
track = json.load(open("info.json"))["tracks"][int(sys.argv[1])]
for loop in track["loops"]:
    print(loop["name"], loop["start"], loop["end"])
PY
}
expect_loops() {
  local got
  got=$(loops 1 | tr '\n' ';')
  [ "$got" = "$1" ] || e2e_fail "$2: YOUR VOICE holds '$got', not '$1'"
}
save_and_close() {
  e2e_save song.nvz
  e2e_close_app
  e2e_wait_for 10 bash -c "! kill -0 $E2E_PID 2>/dev/null" || e2e_fail "the program did not close"
}

expect_loops "verse 4 20;chorus 24 32;" "the generated song"

# The window opens at its default size: song pixels 0 to 599 (quarter beats 0 to 39) show.
# Run 1: verse from quarter beat 4 to 8 (grabbed in its middle), chorus's right edge from 32 to 36.
e2e_start_app "$E2E_WORK/song.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - song$" 30 >/dev/null || e2e_fail "the song did not open"
e2e_shot run1-opened
e2e_drag $(x_of 12) $row_y $(x_of 16) $row_y
e2e_drag $(($(x_of 32) - 1)) $row_y $(x_of 36) $row_y
e2e_shot run1-edited
save_and_close
expect_loops "verse 8 24;chorus 24 36;" "after run 1"

# Run 2: both back, then a file dragged in from outside onto quarter beat 36.
e2e_start_app "$E2E_WORK/song.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - song$" 30 >/dev/null || e2e_fail "the song did not open again"
e2e_drag $(x_of 16) $row_y $(x_of 12) $row_y
e2e_drag $(($(x_of 36) - 1)) $row_y $(x_of 32) $row_y
e2e_shot run2-moved-back

e2e_drag_file "$helper" "$E2E_WORK/dropped.wav" $(($(x_of 36) + 5)) "$row_y" run2-dragging
e2e_shot run2-dropped
save_and_close
expect_loops "verse 4 20;chorus 24 32;dropped 36 44;" "after run 2"
unzip -l song.nvz | grep -q "RZ1000" || e2e_fail "the archive holds no loop files"
e2e_finish
