#!/usr/bin/env bash
# New with a soundtrack chosen in the file chooser, then Save as through the
# chooser: the archive holds the two tracks and the soundtrack's loop.
set -u
source "$(dirname "$0")/e2e_lib.sh"
E2E_APP="$(realpath "$1")"; tool="$(realpath "$2")"
e2e_init new_save
sox -n -r 44100 -c 2 -b 16 "$E2E_WORK/Backing.wav" synth 4 sine 330 vol 0.3
e2e_start_display && e2e_start_jack && e2e_start_app || exit 1

e2e_click 30 145                                   # fileNewButton
e2e_choose_file "$E2E_WORK/Backing.wav"
e2e_wait_window "^Nadavo Recorder - Backing$" 20 >/dev/null || e2e_fail "title is not 'Nadavo Recorder - Backing'"
e2e_shot after-new

e2e_click 120 145                                  # fileSaveAsButton
e2e_choose_file "$E2E_WORK/My Song.nvz"
e2e_wait_for 20 test -s "$E2E_WORK/My Song.nvz" || e2e_fail "the archive was not written"
e2e_wait_window "^Nadavo Recorder - My Song$" 20 >/dev/null || e2e_fail "title is not 'Nadavo Recorder - My Song'"
e2e_close_app

"$tool" info "$E2E_WORK/My Song.nvz" >"$E2E_WORK/info.json" 2>/dev/null || e2e_fail "nadavo info failed"
python3 - "$E2E_WORK/info.json" <<'PY' || e2e_fail "the archive does not hold the expected tracks: $(cat "$E2E_WORK/info.json")"
import json, sys
song = json.load(open(sys.argv[1]))
tracks = song["tracks"]
assert [t["caption"] for t in tracks] == ["SOUNDTRACK", "YOUR VOICE"], tracks
assert len(tracks[0]["loops"]) == 1 and tracks[1]["loops"] == [], tracks
PY
e2e_finish
