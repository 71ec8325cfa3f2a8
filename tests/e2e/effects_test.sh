#!/usr/bin/env bash
# An effect added from the track's properties window: the plug-ins are scanned
# (LADSPA, in child processes), the fx button of "YOUR VOICE" opens its
# properties, "Add Effect" offers the scanned effects and the first is chosen
# with the keys, and Save keeps it: `nadavo info` lists it on the track.
set -u
source "$(dirname "$0")/e2e_lib.sh"
E2E_APP="$(realpath "$1")"; tool="$(realpath "$2")"
e2e_init effects
cd "$E2E_WORK" || exit 1
sox -n -r 44100 -c 2 -b 16 backing.wav synth 10 sine 220 vol 0.2
"$tool" new backing.wav -o song.nvz >/dev/null 2>&1 || { e2e_fail "nadavo new failed"; exit 1; }
"$tool" plugins --scan LADSPA >scan.log 2>&1 || { e2e_fail "the scan failed"; exit 1; }
[ -s scan.log ] || { e2e_fail "the scan found no plug-in"; exit 1; }
e2e_start_display && e2e_start_jack && e2e_start_app "$E2E_WORK/song.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - song$" 30 >/dev/null || e2e_fail "the song did not open"

# "YOUR VOICE" is the second row: its header from y 244, the fx button at 131,27 in it.
e2e_click $((8 + 131 + 9)) $((244 + 27 + 10))
wid=$(e2e_wait_window "^Properties$" 20)
[ -n "$wid" ] || { e2e_fail "the fx button opened no properties window"; e2e_finish; exit; }
e2e_dialog_origin "$wid" 162 161
e2e_shot properties
e2e_dialog_click 16 148                              # "Add Effect": a menu of makers
xdotool key Down Right; sleep 0.3; xdotool key Down Return  # the first maker's first effect
sleep 1
e2e_shot added

e2e_save song.nvz
e2e_close_app

"$tool" info song.nvz >info.json 2>/dev/null || e2e_fail "nadavo info failed"
python3 - info.json <<'PY' || e2e_fail "no effect on YOUR VOICE: $(cat info.json)"
import json, sys
tracks = json.load(open(sys.argv[1]))["tracks"]
assert tracks[1]["caption"] == "YOUR VOICE", tracks
effects = tracks[1]["effects"]
assert len(effects) == 1 and effects[0]["format"] == "LADSPA", effects
assert tracks[0]["effects"] == [], tracks[0]
PY
e2e_finish
