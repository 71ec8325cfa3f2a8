#!/usr/bin/env bash
# Nothing sung is lost: New from a soundtrack, a file dropped onto "YOUR VOICE",
# a first take, and the program killed (kill -9) during a second take. The next
# start asks "Recover the unsaved song?":
#   Yes: the song comes back with the dropped loop, the first take and the
#        second take up to about a second before the kill (checked through a
#        save, `nadavo info` and sox);
#   No:  the folder goes under "Recovered" whole, the new song is empty, and a
#        clean exit leaves nothing to offer at the next start.
# The fourth argument, yes or no, picks the answer.
set -u
source "$(dirname "$0")/e2e_lib.sh"
E2E_APP="$(realpath "$1")"; tool="$(realpath "$2")"; helper="$(realpath "$3")"; answer="$4"
e2e_init "recover_$answer"
cd "$E2E_WORK" || exit 1
sox -n -r 44100 -c 2 -b 16 backing.wav synth 30 sine 220 vol 0.2
sox -n -r 44100 -c 2 -b 16 voice.wav synth 60 sine 660 vol 0.5
sox -n -r 44100 -c 1 -b 16 dropped.wav synth 1 sine 330 vol 0.4
e2e_start_display && e2e_start_jack || exit 1
e2e_wait_for 10 bash -c 'jack_lsp 2>/dev/null | grep -q system' || e2e_fail "no JACK ports"

# A beat is 60 pixels (0.5 s at 120 bpm); the rows begin at x 183, the ruler
# lies at y 182 and "YOUR VOICE" at y 244..294.
x_at() { echo $((183 + $1 * 120 / 1000)); } # milliseconds into the song
row_y=270

temp_of() { echo "$NADAVO_HOME/Nadavo Recorder/Songs/temp"; }

# Drops dropped.wav onto "YOUR VOICE" at 0.5 s; the autosave shows that it landed.
drop_file() {
  local attempt
  for attempt in 1 2; do
    xdotool windowactivate --sync "$E2E_WID" 2>/dev/null
    sleep 1
    drag_once || return 1
    e2e_wait_for 6 grep -q dropped "$(temp_of)/Main.nvc" && return 0
    echo "the drop did not land (attempt $attempt)"
  done
  e2e_fail "the dropped file did not reach the song"
}

drag_once() { e2e_drag_file "$helper" "$E2E_WORK/dropped.wav" $(($(x_at 500) + 5)) "$row_y"; }

# A session that ends with kill -9 during its second take. Prints how long
# that take had been recording when the program was killed, in milliseconds.
crash_during_second_take() {
  e2e_start_app || return 1
  e2e_click 30 145                                  # fileNewButton
  e2e_choose_file "$E2E_WORK/backing.wav"
  e2e_wait_window "^Nadavo Recorder - backing$" 20 >/dev/null || e2e_fail "New did not make the song"
  drop_file
  e2e_wait_for 10 bash -c 'jack_lsp 2>/dev/null | grep -q "JUCEJack:in_1"' || e2e_fail "the program has no JACK inputs"
  JACK_PLAY_CONNECT_TO="JUCEJack:in_%d" jack-play -u "$E2E_WORK/voice.wav" >>jack-play.log 2>&1 &
  local singer=$!
  E2E_PIDS+=("$singer")
  sleep 0.5

  e2e_click "$(x_at 1500)" 182                      # the cursor at 1.5 s, where the dropped file ends
  e2e_click 592 53                                  # recButton
  e2e_click 546 52                                  # playButton
  sleep 1                                           # short, to end well before the second take
  e2e_click 501 53                                  # stopButton: keeps the first take
  sleep 3                                           # the autosave has written it
  e2e_shot "$1-first-take"

  e2e_click "$(x_at 4500)" 182                      # the cursor at 4.5 s
  e2e_click 592 53
  e2e_click 546 52
  local started ended
  started=$(date +%s%3N)
  sleep 4
  e2e_shot "$1-second-take"
  ended=$(date +%s%3N)
  kill -9 "$E2E_PID"
  wait "$E2E_PID" 2>/dev/null
  kill "$singer" 2>/dev/null
  echo $((ended - started)) >"$1-take-ms"
}

# The recovery question, answered with a key: Return is Yes, Escape is No.
answer_recovery() {
  "$E2E_APP" >>app.log 2>&1 &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
  local wid
  wid=$(e2e_wait_window "^Recover song$" 60)
  [ -n "$wid" ] || { e2e_fail "the program did not ask to recover the song"; return 1; }
  e2e_shot "$2-question"
  xdotool windowactivate --sync "$wid" key "$1" 2>/dev/null
  # Polled: a search that meets the question's window as it goes ends with an error.
  local i
  E2E_WID=
  for i in $(seq 1 600); do
    E2E_WID=$(xdotool search --onlyvisible --name "^Nadavo Recorder" 2>/dev/null | head -n 1)
    [ -n "$E2E_WID" ] && break
    sleep 0.1
  done
  [ -n "$E2E_WID" ] || { e2e_fail "the main window did not appear"; return 1; }
  sleep 1
  xdotool windowactivate --sync "$E2E_WID" 2>/dev/null
  e2e_panel_origin
}

save_as() {
  e2e_click 120 145                                 # fileSaveAsButton
  e2e_choose_file "$E2E_WORK/$1"
  e2e_wait_for 30 test -s "$E2E_WORK/$1" || e2e_fail "$1 was not written"
  sleep 0.5
}

if [ "$answer" = yes ]; then
export NADAVO_HOME="$E2E_WORK/home-yes"
mkdir -p "$NADAVO_HOME"
crash_during_second_take yes
take_ms=$(cat yes-take-ms)
[ -f "$(temp_of)/Session.lock" ] || e2e_fail "the killed program left no lock file"
answer_recovery Return yes || exit 1
e2e_shot yes-recovered
save_as recovered.nvz
e2e_close_app
"$tool" info recovered.nvz >recovered.json 2>/dev/null || e2e_fail "nadavo info failed"
python3 - recovered.json >take2.txt <<'PY' || e2e_fail "the recovered song is not whole: $(cat recovered.json)"
import json, sys
tracks = json.load(open(sys.argv[1]))["tracks"]
assert [t["caption"] for t in tracks] == ["SOUNDTRACK", "YOUR VOICE"], tracks
assert len(tracks[0]["loops"]) == 1, tracks[0]
voice = sorted(tracks[1]["loops"], key=lambda l: l["start"])
assert [l["name"] for l in voice] == ["dropped", "New recording", "New recording"], voice
# The dropped file at 0.5 s (quarter beat 4), the takes at 1.5 s and 4.5 s.
assert voice[0]["start"] == 4 and voice[1]["start"] == 12 and voice[2]["start"] == 36, voice
print(voice[2]["file"].split("/")[-1])
PY
take2=$(cat take2.txt)
unzip -o -q recovered.nvz "$take2" -d yes-files || e2e_fail "the second take is not in the archive"
length_ms=$(soxi -D "yes-files/$take2" 2>/dev/null | python3 -c 'import sys; print(int(float(sys.stdin.read()) * 1000))')
rms=$(sox "yes-files/$take2" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
echo "second take: recorded for about $take_ms ms before the kill, $length_ms ms kept, RMS $rms"
# All but about the last second (and the start-up of playback) is there, and it is the voice.
[ "$length_ms" -ge $((take_ms - 1500)) ] && [ "$length_ms" -le $((take_ms + 300)) ] \
  || e2e_fail "the second take holds $length_ms ms of about $take_ms ms recorded"
python3 -c "import sys; sys.exit(0 if float('$rms') > 0.2 else 1)" || e2e_fail "the second take is not the voice (RMS $rms)"

else
export NADAVO_HOME="$E2E_WORK/home-no"
mkdir -p "$NADAVO_HOME"
crash_during_second_take no
answer_recovery Escape no || exit 1
e2e_shot no-new-song
recovered=$(find "$NADAVO_HOME/Nadavo Recorder/Songs/Recovered" -mindepth 1 -maxdepth 1 -type d | head -n 1)
[ -n "$recovered" ] || e2e_fail "nothing was moved under Recovered"
for f in Main.nvc SongInfo.nvc Recovery.xml audio_input.aif; do
  [ -s "$recovered/$f" ] || e2e_fail "Recovered holds no $f"
done
[ "$(find "$recovered" -name 'RZ*' | wc -l)" -ge 3 ] || e2e_fail "Recovered does not hold the loop files: $(ls "$recovered")"
[ "$(ls "$(temp_of)")" = "Session.lock" ] || e2e_fail "the new song's folder holds $(ls "$(temp_of)")"
save_as empty.nvz
"$tool" info empty.nvz >empty.json 2>/dev/null || e2e_fail "nadavo info failed on the new song"
python3 -c 'import json,sys; sys.exit(0 if json.load(open("empty.json"))["tracks"] == [] else 1)' \
  || e2e_fail "the new song is not empty: $(cat empty.json)"
e2e_close_app
[ ! -e "$(temp_of)/Session.lock" ] || e2e_fail "a clean exit left the lock file"
# Nothing is offered after a clean exit.
e2e_start_app || exit 1
[ -z "$(xdotool search --onlyvisible --name '^Recover song$' 2>/dev/null)" ] || e2e_fail "recovery offered after a clean exit"
e2e_close_app
fi
e2e_finish
