#!/usr/bin/env bash
# The audio editor as a user meets it: a take is recorded and the song saved;
# a double-click on the take opens the editor; a left click and a right click
# in the waveform select a range; Trim and OK keep it. Undo in the song and
# Save give back the original file; the same edit kept and saved gives a take
# of the selected length (soxi) holding the original's samples of that range.
set -u
source "$(dirname "$0")/e2e_lib.sh"
E2E_APP="$(realpath "$1")"; tool="$(realpath "$2")"
e2e_init audio_editor
sox -n -r 44100 -c 2 -b 16 "$E2E_WORK/backing.wav" synth 20 sine 220 vol 0.2
# A voice with no two stretches alike, so that a misplaced range cannot match.
sox -n -r 44100 -c 2 -b 16 "$E2E_WORK/voice.wav" synth 30 pinknoise vol 0.4
"$tool" new "$E2E_WORK/backing.wav" -o "$E2E_WORK/song.nvz" >/dev/null 2>&1 || { e2e_fail "nadavo new failed"; exit 1; }
e2e_start_display && e2e_start_jack && e2e_start_app "$E2E_WORK/song.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - song$" 30 >/dev/null || e2e_fail "the song did not open"

# 1. A song with a take: record four seconds onto YOUR VOICE and save.
e2e_wait_for 10 bash -c 'jack_lsp 2>/dev/null | grep -q "JUCEJack:in_1"' || e2e_fail "the program has no JACK inputs"
JACK_PLAY_CONNECT_TO="JUCEJack:in_%d" jack-play -u "$E2E_WORK/voice.wav" >"$E2E_WORK/jack-play.log" 2>&1 &
E2E_PIDS+=("$!")
sleep 0.5
e2e_click 592 53                                    # recButton: arms YOUR VOICE
e2e_click 546 52                                    # playButton
sleep 4
e2e_click 501 53                                    # stopButton: keeps the take
sleep 1
save() { e2e_save "$E2E_WORK/song.nvz"; }
take_file() {  # the file of the one loop on YOUR VOICE in the saved song
  "$tool" info "$E2E_WORK/song.nvz" 2>/dev/null \
    | python3 -c 'import json,sys; t=json.load(sys.stdin)["tracks"][1]["loops"]; assert len(t)==1, t; print(t[0]["file"])'
}
save
original=$(take_file) || { e2e_fail "no take on YOUR VOICE"; e2e_finish; exit 1; }
unzip -p "$E2E_WORK/song.nvz" "$original" >"$E2E_WORK/original-take" || e2e_fail "the take is not in the archive"
cp "$E2E_WORK/original-take" "$E2E_WORK/original-take.${original##*.}"

# The take as the editor gets it: the loop's length on the track, in samples
# (the recording is shorter; the editor pads it with silence).
n=$("$tool" info "$E2E_WORK/song.nvz" 2>/dev/null | python3 -c '
import json, sys
song = json.load(sys.stdin); loop = song["tracks"][1]["loops"][0]
ticks_per_second = 480.0 * song["tempo"] / 60.0
sample = lambda quarter_beats: int(44100.0 * (quarter_beats * 120) / ticks_per_second)
print(sample(loop["end"]) - sample(loop["start"]))')
width=754                                            # the waveform area at View All in an 800-pixel editor
s=$((n * 200 / width)); e=$((n * 400 / width))

# 2. Double-click the take (track row 1 of the arrangement view; the take starts at 0).
open_editor() {
  xdotool windowactivate --sync "$E2E_WID" 2>/dev/null
  xdotool mousemove --sync $((E2E_PX + 183 + 120)) $((E2E_PY + 270)) click --repeat 2 --delay 80 1
  editor=$(e2e_wait_window "^Audio Editor - " 20)
  [ -n "$editor" ] || { e2e_fail "the double-click did not open the audio editor"; e2e_close_app; e2e_finish; exit 1; }
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$editor")"
  ex=$((X + 1)); ey=$((Y + ${E2E_TITLE_HEIGHT:-28}))    # the editor's (0, 0)
}
editor_click() { xdotool mousemove --sync $((ex + $1)) $((ey + $2)) click "$3"; sleep 0.3; }

# 3. Select with the mouse (left click: start, right click: end), Trim, OK.
trim_and_keep() {
  editor_click $((26 + 200)) $((69 + 150)) 1
  editor_click $((26 + 400)) $((69 + 150)) 3
  e2e_shot "editor-selection-$1"
  editor_click 396 35 1                             # trimButton
  e2e_shot "editor-trimmed-$1"
  editor_click 52 552 1                             # okButton
  e2e_wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Audio Editor - ' >/dev/null 2>&1" \
    || e2e_fail "OK did not close the editor"
}

# Saving clears the song's history, so the undo comes first: edit, keep,
# Undo in the song, Save: the archive holds the original take again.
open_editor
trim_and_keep first
e2e_click 158 145                                   # undoButton
sleep 0.5
save
[ "$(take_file)" = "$original" ] || e2e_fail "after Undo the take plays $(take_file), not $original"
unzip -p "$E2E_WORK/song.nvz" "$original" | cmp -s - "$E2E_WORK/original-take" \
  || e2e_fail "after Undo the archive's take differs from the original"

# 4. The same edit kept and saved: the take is the selected range of the
#    original, sample for sample (at the 16 bits the editor writes).
open_editor
trim_and_keep second
save
trimmed=$(take_file) || e2e_fail "no take after the edit"
[ "$trimmed" != "$original" ] || e2e_fail "the take still plays $original"
unzip -p "$E2E_WORK/song.nvz" "$trimmed" >"$E2E_WORK/trimmed-take.aif" || e2e_fail "the new take is not in the archive"
[ "$(soxi -s "$E2E_WORK/trimmed-take.aif")" = "$((e - s))" ] \
  || e2e_fail "the take has $(soxi -s "$E2E_WORK/trimmed-take.aif") samples, not $((e - s))"
sox "$E2E_WORK/original-take.${original##*.}" -t f32 "$E2E_WORK/range.f32" trim "${s}s" "=${e}s"
sox "$E2E_WORK/trimmed-take.aif" -t f32 "$E2E_WORK/trimmed.f32"
python3 - "$E2E_WORK/range.f32" "$E2E_WORK/trimmed.f32" <<'PY' || e2e_fail "the take's samples are not the selected range"
import array, sys
a, b = array.array("f"), array.array("f")
a.frombytes(open(sys.argv[1], "rb").read()); b.frombytes(open(sys.argv[2], "rb").read())
assert len(a) == len(b) and len(a) > 0, (len(a), len(b))
worst = max(abs(x - y) for x, y in zip(a, b))
assert worst <= 1.5 / 32768, worst
PY
e2e_close_app
e2e_finish
