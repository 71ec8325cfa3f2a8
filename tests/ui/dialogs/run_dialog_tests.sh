#!/usr/bin/env bash
# Runs the dialog tests under a virtual display with a window manager and,
# when jackd is installed, a JACK server of their own (dummy backend, 44100 Hz,
# 512 frames) as the sound card; the tests that need a device skip without one.
set -u
tests="$1"
shift
jack=
if command -v jackd >/dev/null && command -v jack_wait >/dev/null; then
  export JACK_DEFAULT_SERVER="nadavo-dialogs-$$"
  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 512 >/dev/null 2>&1 &
  jack=$!
  jack_wait -w -t 10 >/dev/null || { kill "$jack" 2>/dev/null; jack=; }
fi
[ -z "$jack" ] && export JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER="nadavo-dialogs-none-$$"
# A random first display number keeps parallel runs from racing for the same one.
xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x800x24" bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  "$@"
  rc=$?
  kill $wm
  exit $rc' bash "$tests" "$@"
rc=$?
[ -n "$jack" ] && { kill "$jack" 2>/dev/null; wait "$jack" 2>/dev/null; }
exit $rc
