#!/usr/bin/env bash
# File > Song Info: a new title and author typed into the dialog, OK, then
# Save; the archive holds them (nadavo info), and blanks typed stay.
set -u
source "$(dirname "$0")/e2e_lib.sh"
E2E_APP="$(realpath "$1")"; tool="$(realpath "$2")"
e2e_init song_info
sox -n -r 44100 -c 2 -b 16 "$E2E_WORK/tone.wav" synth 3 sine 440 vol 0.3
"$tool" new "$E2E_WORK/tone.wav" -o "$E2E_WORK/song.nvz" >/dev/null 2>&1 || { e2e_fail "nadavo new failed"; exit 1; }
e2e_start_display && e2e_start_jack && e2e_start_app "$E2E_WORK/song.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - song$" 30 >/dev/null || e2e_fail "the song did not open"

e2e_menu 27 5                                       # File > Song Info
dialog=$(e2e_wait_window "^Song Info$" 20)
[ -n "$dialog" ] || { e2e_fail "no Song Info window"; exit 1; }
e2e_dialog_origin "$dialog" 400 500
e2e_dialog_field 240 36 "Morning Song"              # title
e2e_dialog_field 240 148 "  Asha Devi"              # author, with the blanks typed before it
e2e_shot song-info
e2e_dialog_click 56 468                             # okButton
e2e_wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Song Info$' >/dev/null 2>&1" \
  || e2e_fail "the Song Info window stayed open"

saved="$E2E_WORK/song.nvz"
e2e_save "$saved"
sleep 0.5
e2e_close_app

"$tool" info "$saved" >"$E2E_WORK/info.json" 2>/dev/null || e2e_fail "nadavo info failed"
python3 - "$E2E_WORK/info.json" <<'PY' || e2e_fail "the archive holds other texts: $(cat "$E2E_WORK/info.json")"
import json, sys
info = json.load(open(sys.argv[1]))["info"]
assert info["Title"] == "Morning Song", info
assert info["Author"] == "  Asha Devi", info
PY
e2e_finish
