#!/usr/bin/env bash
# A song whose archive carries lyrics: the set is chosen in the karaoke panel's
# chooser and the song plays. One line of four equal words, timed 4 seconds
# apart; screenshots 6 and 14 seconds into the play show the second and the
# fourth word in red, which is checked from where the red word lies in the line.
# Then File > Lyrics adds a second set, which Save keeps.
set -u
source "$(dirname "$0")/e2e_lib.sh"
E2E_APP="$(realpath "$1")"; tool="$(realpath "$2")"
e2e_init lyrics
sox -n -r 44100 -c 2 -b 16 "$E2E_WORK/tone.wav" synth 25 sine 330 vol 0.2
"$tool" new "$E2E_WORK/tone.wav" -o "$E2E_WORK/song.nvz" >/dev/null 2>&1 || { e2e_fail "nadavo new failed"; exit 1; }
printf '[00:00.00]<00:00.00>sa <00:04.00>sa <00:08.00>sa <00:12.00>sa <00:16.00>\n' >"$E2E_WORK/Raga Words.lrc"
"$tool" lyrics "$E2E_WORK/song.nvz" --import "$E2E_WORK/Raga Words.lrc" >/dev/null 2>&1 \
  || { e2e_fail "nadavo lyrics --import failed"; exit 1; }
e2e_start_display && e2e_start_jack && e2e_start_app "$E2E_WORK/song.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - song$" 30 >/dev/null || e2e_fail "the song did not open"

# The karaoke panel lies under the tracks (panel 10,320 to 780,510); its set
# chooser at its top right offers "< No Lyrics >" and then the song's sets.
e2e_click 677 332
xdotool key Down Return
sleep 0.5
e2e_click 440 120                                   # the panel's background takes the keys
e2e_key space
start=$(($(date +%s%N) / 1000000))
shot_at() { # SECONDS NAME
  local wait=$(($1 * 1000 - $(date +%s%N) / 1000000 + start))
  [ "$wait" -gt 0 ] && sleep "$(printf '%d.%03d' $((wait / 1000)) $((wait % 1000)))"
  e2e_shot "$2-screen"
  e2e_crop "$2-screen" 14 356 760 150 "$2"
}
shot_at 6 second-word
shot_at 14 fourth-word
e2e_key space

# Left edges, in the line, of all its text and of the red word: the words are
# alike, so word k (from 0) starts k word widths after the line.
left() { # NAME COLOUR
  convert "$E2E_ARTEFACTS/$1.png" -fuzz 25% -fill black +opaque "$2" -trim -format '%X' info: 2>/dev/null | tr -d '+'
}
line=$(left second-word white)
red2=$(left second-word red)
red4=$(left fourth-word red)
echo "line starts at $line; red word at $red2 after 6 s, at $red4 after 14 s"
if [ -z "$line" ] || [ -z "$red2" ] || [ -z "$red4" ] || [ "$red2" -le "$line" ] || [ "$red4" -le "$red2" ]; then
  e2e_fail "no red word where the positions put one"
else
  word=$((red2 - line))
  # The fourth word starts three word widths into the line (a pixel of rounding each).
  offset=$((red4 - line - 3 * word))
  [ "${offset#-}" -le 4 ] || e2e_fail "the red word after 14 s is not the fourth (off by $offset pixels)"
fi

# File > Lyrics imports another file as a second set, kept by Save.
printf '[00:01.00]second set\n' >"$E2E_WORK/Chorus.lrc"
e2e_menu 27 6                                       # File > Lyrics
e2e_choose_file "$E2E_WORK/Chorus.lrc"
e2e_save "$E2E_WORK/song.nvz"
e2e_close_app
"$tool" lyrics "$E2E_WORK/song.nvz" >"$E2E_WORK/lyrics.json" 2>/dev/null || e2e_fail "nadavo lyrics failed"
python3 - "$E2E_WORK/lyrics.json" <<'PY' || e2e_fail "the song's sets are not the two imported: $(cat "$E2E_WORK/lyrics.json")"
import json, sys
sets = json.load(open(sys.argv[1]))["sets"]
assert [s["name"] for s in sets] == ["Raga Words", "Chorus"], sets
PY
e2e_finish
