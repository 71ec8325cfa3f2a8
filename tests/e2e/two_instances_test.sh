#!/usr/bin/env bash
# Two programs started at the same moment: one works, the other hands over to
# it (its window comes to the front) and ends; the song temp folder is locked
# by the one that works, and a later launch leaves its files as they are.
set -u
source "$(dirname "$0")/e2e_lib.sh"
E2E_APP="$(realpath "$1")"
e2e_init two_instances
cd "$E2E_WORK" || exit 1
sox -n -r 44100 -c 2 -b 16 backing.wav synth 5 sine 220 vol 0.2
e2e_start_display && e2e_start_jack || exit 1
temp="$NADAVO_HOME/Nadavo Recorder/Songs/temp"

"$E2E_APP" >>first.log 2>&1 &
a=$!
"$E2E_APP" >>second.log 2>&1 &
b=$!
E2E_PIDS+=("$a" "$b")
E2E_WID=$(e2e_wait_window "^Nadavo Recorder" 60)
[ -n "$E2E_WID" ] || e2e_fail "no main window"
# One of the two ends by itself, having handed over.
e2e_wait_for 20 bash -c "! kill -0 $a 2>/dev/null || ! kill -0 $b 2>/dev/null" || e2e_fail "both programs still run"
if kill -0 "$a" 2>/dev/null; then E2E_PID=$a; other=$b; else E2E_PID=$b; other=$a; fi
wait "$other"; rc=$?
[ "$rc" -eq 0 ] || e2e_fail "the program that handed over ended with $rc"
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "no program runs"
sleep 1
[ "$(xdotool search --onlyvisible --name '^Nadavo Recorder' | wc -l)" -eq 1 ] || e2e_fail "more than one main window"
[ "$(cat "$temp/Session.lock" 2>/dev/null | tr -d '\n')" = "$E2E_PID" ] \
  || e2e_fail "the temp folder's lock names '$(cat "$temp/Session.lock" 2>/dev/null)', not the running program $E2E_PID"

# The running program makes a song; a later launch changes none of its files.
xdotool windowactivate --sync "$E2E_WID" 2>/dev/null
e2e_panel_origin
e2e_click 30 145                                    # fileNewButton
e2e_choose_file "$E2E_WORK/backing.wav"
e2e_wait_window "^Nadavo Recorder - backing$" 20 >/dev/null || e2e_fail "New did not make the song"
sleep 3                                             # the autosave has written it
before=$(cd "$temp" && ls -la --time-style=full-iso . && md5sum -- *)
(timeout 30 "$E2E_APP" >>third.log 2>&1)
rc=$?
[ "$rc" -eq 0 ] || e2e_fail "the later launch ended with $rc"
after=$(cd "$temp" && ls -la --time-style=full-iso . && md5sum -- *)
[ "$before" = "$after" ] || e2e_fail "a later launch changed the temp folder: $(diff <(echo "$before") <(echo "$after"))"
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the running program is gone"
e2e_close_app
e2e_finish
