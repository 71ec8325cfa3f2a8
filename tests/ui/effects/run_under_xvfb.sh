#!/usr/bin/env bash
# Runs a component test program under a virtual display with a window manager
# (JUCE's alert windows need one on X11).
set -u
tests="$1"
# A random first display number keeps parallel runs from racing for the same one.
exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x800x24" bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  "$1"
  rc=$?
  kill $wm
  exit $rc' bash "$tests"
