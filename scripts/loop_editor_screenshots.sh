#!/usr/bin/env bash
# Makes the README's pictures of the loop editor, in its window on a tabla loop
# with pitch bends and volume swells, from the real components under a virtual
# display:
#   docs/screenshots/loop-editor-pitch-bend.png   the pitch-bend lane shown
#   docs/screenshots/loop-editor-volume.png       the volume lane shown
# Usage: scripts/loop_editor_screenshots.sh [TEST_PROGRAM]   (default: build/bin/ui_loopeditor_tests)
set -u
top="$(cd "$(dirname "$0")/.." && pwd)"
program="$(realpath "${1:-$top/build/bin/ui_loopeditor_tests}")"
export NADAVO_SCREENSHOT_DIR="$top/docs/screenshots"
export GTEST_FILTER='*ScreenshotsOfTheLoopEditorWithBothLanes'
mkdir -p "$NADAVO_SCREENSHOT_DIR"
bash "$top/tests/ui/effects/run_under_xvfb.sh" "$program" || exit 1
for shot in loop-editor-pitch-bend.png loop-editor-volume.png; do
  echo "wrote $NADAVO_SCREENSHOT_DIR/$shot"
done
