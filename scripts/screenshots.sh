#!/usr/bin/env bash
# Makes the README's pictures of the main window from the real program, under
# a virtual display with a JACK dummy server as the sound card:
#   docs/screenshots/main-window.png       the window as it opens
#   docs/screenshots/main-window-song.png  with a song open, stopped after a few seconds of play
# Usage: scripts/screenshots.sh [PROGRAM [TOOL]]   (default: build/bin/...)
set -u
top="$(cd "$(dirname "$0")/.." && pwd)"
source "$top/tests/e2e/e2e_lib.sh"
E2E_APP="$(realpath "${1:-$top/build/bin/nadavo-recorder}")"
tool="$(realpath "${2:-$top/build/bin/nadavo}")"
out="$top/docs/screenshots"
mkdir -p "$out"

e2e_init screenshots
e2e_start_display && e2e_start_jack || exit 1

shoot() { import -window "$E2E_WID" "$out/$1" 2>/dev/null && echo "wrote $out/$1"; }

e2e_start_app || exit 1
sleep 1
shoot main-window.png
e2e_close_app

sox -n -r 44100 -c 2 -b 16 "$E2E_WORK/Evening Raga.wav" synth 90 sine 220 vol 0.2 \
  || { e2e_fail "sox failed"; exit 1; }
"$tool" new "$E2E_WORK/Evening Raga.wav" -o "$E2E_WORK/Evening Raga.nvz" >/dev/null 2>&1 \
  || { e2e_fail "nadavo new failed"; exit 1; }
e2e_start_app "$E2E_WORK/Evening Raga.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - Evening Raga$" 30 >/dev/null || e2e_fail "the song did not open"
e2e_click 440 120                                   # the panel's background takes the keys
e2e_key space
sleep 3.2
e2e_key space
sleep 0.5
shoot main-window-song.png
e2e_close_app
e2e_finish
