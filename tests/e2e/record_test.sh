#!/usr/bin/env bash
# Recording through a JACK dummy server fed by jack-play: arm, play, stop,
# save; the take lies on "YOUR VOICE" in the saved archive.
set -u
source "$(dirname "$0")/e2e_lib.sh"
E2E_APP="$(realpath "$1")"; tool="$(realpath "$2")"
e2e_init record
sox -n -r 44100 -c 2 -b 16 "$E2E_WORK/backing.wav" synth 20 sine 220 vol 0.2
sox -n -r 44100 -c 2 -b 16 "$E2E_WORK/voice.wav" synth 30 sine 660 vol 0.5
"$tool" new "$E2E_WORK/backing.wav" -o "$E2E_WORK/song.nvz" >/dev/null 2>&1 || { e2e_fail "nadavo new failed"; exit 1; }
e2e_start_display && e2e_start_jack && e2e_start_app "$E2E_WORK/song.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - song$" 30 >/dev/null || e2e_fail "the song did not open"

# The singer: jack-play feeding the program's inputs.
e2e_wait_for 10 bash -c 'jack_lsp 2>/dev/null | grep -q "JUCEJack:in_1"' || e2e_fail "the program has no JACK inputs"
JACK_PLAY_CONNECT_TO="JUCEJack:in_%d" jack-play -u "$E2E_WORK/voice.wav" >"$E2E_WORK/jack-play.log" 2>&1 &
E2E_PIDS+=("$!")
sleep 0.5

e2e_click 592 53                                    # recButton: arms YOUR VOICE
e2e_click 546 52                                    # playButton
sleep 4
e2e_shot recording
e2e_click 501 53                                    # stopButton: stops and keeps the take
sleep 1
saved="$E2E_WORK/song.nvz"
# Save writes the song back to the file it was opened from.
e2e_save "$saved"
sleep 0.5
e2e_close_app

"$tool" info "$saved" >"$E2E_WORK/info.json" 2>/dev/null || e2e_fail "nadavo info failed"
python3 - "$E2E_WORK/info.json" <<'PY' || e2e_fail "no take on YOUR VOICE: $(cat "$E2E_WORK/info.json")"
import json, sys
tracks = json.load(open(sys.argv[1]))["tracks"]
assert tracks[1]["caption"] == "YOUR VOICE" and len(tracks[1]["loops"]) == 1, tracks
PY
e2e_finish
