#!/usr/bin/env bash
# File > Export > Audio into a folder that cannot be written to: a message
# says why, and no file appears there.
set -u
source "$(dirname "$0")/e2e_lib.sh"
E2E_APP="$(realpath "$1")"; tool="$(realpath "$2")"
e2e_init export_readonly
sox -n -r 44100 -c 2 -b 16 "$E2E_WORK/tone.wav" synth 3 sine 440 vol 0.3
"$tool" new "$E2E_WORK/tone.wav" -o "$E2E_WORK/song.nvz" >/dev/null 2>&1 || { e2e_fail "nadavo new failed"; exit 1; }

# A read-only folder: a read-only file system for root (who may write into any
# folder), a folder without write permission for anyone else.
locked="$E2E_WORK/locked"
mkdir -p "$locked"
if [ "$(id -u)" -eq 0 ]; then
  mount -t tmpfs -o ro,size=1m nadavo-e2e "$locked" || { echo "skipped: cannot mount a read-only folder"; exit 0; }
  trap 'umount "$locked" 2>/dev/null; e2e_cleanup' EXIT
else
  chmod 555 "$locked"
  trap 'chmod 755 "$locked"; e2e_cleanup' EXIT
fi

e2e_start_display && e2e_start_jack && e2e_start_app "$E2E_WORK/song.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - song$" 30 >/dev/null || e2e_fail "the song did not open"

e2e_menu 27 7 1                                     # File > Export > Audio
e2e_choose_file "$locked/mix.aif"
message=$(e2e_wait_window "^Export failed$" 20)
[ -n "$message" ] || e2e_fail "no message about the failed export"
e2e_shot export-failed
# The message is the window's text; what it says is checked in the program's log.
xdotool windowactivate --sync "$message" key Return 2>/dev/null
sleep 0.5
e2e_close_app
log="$NADAVO_HOME/Nadavo Recorder/Nadavo Recorder.log"
grep -q "can't be written to" "$log" || e2e_fail "the message does not say the folder can't be written to: $(tail -5 "$log")"
[ -z "$(ls -A "$locked")" ] || e2e_fail "files appeared in the read-only folder: $(ls -A "$locked")"
e2e_finish
