#!/usr/bin/env bash
# kill -9 at random moments of an autosave, again and again: a helper keeps
# renaming a take of a song of 200 takes ("state N") and autosaving it, and
# prints N once state N is on disk; it is killed at a random moment, and the
# next start recovers the song. The recovered composition must always load,
# and be the last state written or the one being written, never a broken one.
set -u
source "$(dirname "$0")/e2e_lib.sh"
helper="$(realpath "$1")"; rounds="${2:-60}"
e2e_init autosave_kill
cd "$E2E_WORK" || exit 1
sox -n -r 44100 -c 2 -b 16 back.wav synth 10 sine 220 vol 0.2
sox -n -r 44100 -c 1 -b 16 take.wav synth 0.1 sine 440 vol 0.2

declare -A outcomes
for round in $(seq 1 "$rounds"); do
  : >out.txt
  "$helper" autosave-loop back.wav take.wav >out.txt 2>>helper.log &
  pid=$!
  e2e_wait_for 60 test -s out.txt || { e2e_fail "round $round: the helper wrote nothing"; kill -9 "$pid"; break; }
  # Anywhere in the next few writes (each takes a few milliseconds).
  sleep "$(python3 -c 'import random; print(random.uniform(0, 0.25))')"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  last=$(tail -n 1 out.txt)
  if ! "$helper" autosave-check >check.txt 2>>helper.log; then
    e2e_fail "round $round: the song did not come back (last state written: $last)"
    cp -r "$NADAVO_HOME/Nadavo Recorder/Songs/temp" "$E2E_ARTEFACTS/temp-round-$round" 2>/dev/null
    continue
  fi
  state=$(head -n 1 check.txt); loops=$(sed -n 2p check.txt)
  n=${state#state }
  if [ "$n" = "$last" ]; then outcomes[previous]=$((${outcomes[previous]:-0} + 1))
  elif [ "$n" = "$((last + 1))" ]; then outcomes[new]=$((${outcomes[new]:-0} + 1))
  else e2e_fail "round $round: recovered '$state' after state $last was written"
  fi
  [ "$loops" = 200 ] || e2e_fail "round $round: $loops takes recovered, not 200"
done
echo "$rounds kills: the state written last came back ${outcomes[previous]:-0} times, the one being written ${outcomes[new]:-0} times"
e2e_finish
