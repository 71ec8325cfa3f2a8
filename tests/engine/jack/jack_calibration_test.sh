#!/usr/bin/env bash
# Takes and calibration through a JACK server (dummy backend) whose outputs are
# connected back to the program's inputs, at two block sizes; and the
# command-line form of the calibration, connected and not.
#   jack_calibration_test.sh ENGINE_JACK_TESTS NADAVO
set -u
tests="$1"
tool="$2"
work=$(mktemp -d)
jack=
cleanup() {
  [ -n "$jack" ] && { kill "$jack" 2>/dev/null; wait "$jack" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
fail=0

start_server() { # block size
  [ -n "$jack" ] && { kill "$jack" 2>/dev/null; wait "$jack" 2>/dev/null; }
  export JACK_DEFAULT_SERVER="nadavo-cal-$$-$1"
  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p "$1" >"$work/jack-$1.log" 2>&1 &
  jack=$!
  jack_wait -w -t 10 >/dev/null || { echo "FAIL: the JACK server did not start"; cat "$work/jack-$1.log"; exit 1; }
}

for block in 256 1024; do
  start_server "$block"
  NADAVO_TEST_BLOCK="$block" "$tests" --gtest_filter='JackLoopback.*' --gtest_brief=0 || fail=1
done

# nadavo calibrate: nothing comes back until the outputs are connected to the inputs.
export NADAVO_HOME="$work/home"
mkdir -p "$NADAVO_HOME"
settings="$NADAVO_HOME/Nadavo Recorder/Nadavo Recorder.settings"
err=$("$tool" calibrate 2>&1 >/dev/null); rc=$?
[ $rc -eq 1 ] || { echo "FAIL: calibrate without a connection exits $rc, not 1"; fail=1; }
grep -q "nadavo: No test signal came back" <<<"$err" || { echo "FAIL: no clear message: $err"; fail=1; }

"$tool" calibrate --wait 2 >"$work/calibrate.out" 2>"$work/calibrate.err" &
calibrate=$!
for _ in $(seq 100); do
  jack_lsp 2>/dev/null | grep -q '^JUCEJack:in_1' && break
  sleep 0.1
done
jack_connect JUCEJack:out_1 JUCEJack:in_1 || { echo "FAIL: jack_connect"; fail=1; }
wait $calibrate; rc=$?
cat "$work/calibrate.out"
[ $rc -eq 0 ] || { echo "FAIL: calibrate exits $rc"; cat "$work/calibrate.err"; fail=1; }
# The dummy backend at 1024 frames: one block round trip, and the server reports more.
stored=$(grep -o 'name="AdditionalLatency" val="[-0-9]*"' "$settings" | grep -o -- '-\?[0-9]*"$' | tr -d '"')
printed=$(sed -n 's/^AdditionalLatency = \(-\?[0-9]*\) ms.*/\1/p' "$work/calibrate.out")
[ -n "$stored" ] && [ "$stored" = "$printed" ] \
  || { echo "FAIL: AdditionalLatency stored '$stored', printed '$printed'"; fail=1; }
grep -q "^round trip: *1024 samples" "$work/calibrate.out" || { echo "FAIL: round trip is not one block"; fail=1; }
exit $fail
