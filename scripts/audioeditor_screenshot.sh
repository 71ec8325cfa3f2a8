#!/usr/bin/env bash
# Makes the README's picture of the audio editor, docs/screenshots/audio-editor.png:
# a sung take opened from a song, with part of it selected, in the program's
# window and look, under a virtual display.
# Usage: scripts/audioeditor_screenshot.sh [TOOL]   (default: build/bin/audioeditor_screenshot)
set -u
top="$(cd "$(dirname "$0")/.." && pwd)"
tool="$(realpath "${1:-$top/build/bin/audioeditor_screenshot}")"
mkdir -p "$top/docs/screenshots"
# No sound card is needed: the picture shows a stopped editor.
export JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER=nadavo-screenshot-none
# Windows need a window manager on X11: openbox inside the virtual display.
exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x800x24" bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  "$1" "$2"
  rc=$?
  kill $wm
  exit $rc' bash "$tool" "$top/docs/screenshots/audio-editor.png"
