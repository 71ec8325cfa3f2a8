#!/usr/bin/env bash
# Makes the pictures of the README and the user manual from the real program,
# under a virtual display with a JACK dummy server as the sound card:
#   docs/screenshots/main-window.png       the window as it opens
#   docs/screenshots/karaoke-playing.png   a song with lyrics playing, the current word in red
#   docs/screenshots/main-window-song.png  with a song open, stopped after a few seconds of play
#   docs/screenshots/arrangement-playing.png    a soundtrack and three takes, one selected, a loop
#                                               range on the ruler, while playing
#   docs/screenshots/arrangement-recording.png  the tracks while "YOUR VOICE" records a take
#   docs/screenshots/song-info.png         File > Song Info with a title and an author typed in
#   docs/screenshots/options-audio.png     Tools > Options, "Audio Settings" after a calibration
#   docs/screenshots/options-tools.png     Tools > Options, "External Tools"
#   docs/screenshots/browse-effects.png    Tools > Browse Effects after a scan of the LADSPA plug-ins
#   docs/screenshots/track-properties.png  a track's properties (its fx button) with an effect added
#   docs/screenshots/bounce.png            File > Export > MP3 while the encoder runs
#   docs/screenshots/about.png             Help > About Nadavo Recorder
# Each dialog is taken as its window: the content at its own size under the title bar.
# Usage: scripts/screenshots.sh [PROGRAM [TOOL [HELPER]]]   (default: build/bin/...)
set -u
top="$(cd "$(dirname "$0")/.." && pwd)"
source "$top/tests/e2e/e2e_lib.sh"
E2E_APP="$(realpath "${1:-$top/build/bin/nadavo-recorder}")"
tool="$(realpath "${2:-$top/build/bin/nadavo}")"
helper="$(realpath "${3:-$top/build/bin/nadavo_test_helper}")"
out="$top/docs/screenshots"
mkdir -p "$out"

e2e_init screenshots
e2e_start_display && e2e_start_jack || exit 1

shoot() { import -window "$E2E_WID" "$out/$1" 2>/dev/null && echo "wrote $out/$1"; }
# Where the menu titles of the menu bar are (panel x).
MENU_FILE=27 MENU_TOOLS=148 MENU_HELP=205

e2e_start_app || exit 1
sleep 1
shoot main-window.png
e2e_close_app

# Long enough for the export window to stay up while LAME encodes it.
sox -n -r 44100 -c 2 -b 16 "$E2E_WORK/Evening Raga.wav" synth 300 sine 220 vol 0.2 \
  || { e2e_fail "sox failed"; exit 1; }
"$tool" new "$E2E_WORK/Evening Raga.wav" -o "$E2E_WORK/Evening Raga.nvz" >/dev/null 2>&1 \
  || { e2e_fail "nadavo new failed"; exit 1; }
# Lyrics with word times, imported as a set of the song.
cat >"$E2E_WORK/Evening Raga.lrc" <<'LRC'
[00:00.50]<00:00.50>Sham <00:01.10>dhali <00:01.70>nadiya <00:02.40>kinare
[00:03.00]<00:03.00>deep <00:03.50>jale <00:04.00>mann <00:04.60>ke <00:05.00>dware
[00:06.00]<00:06.00>sur <00:06.60>mein <00:07.20>gaaye <00:07.80>pawan
LRC
"$tool" lyrics "$E2E_WORK/Evening Raga.nvz" --import "$E2E_WORK/Evening Raga.lrc" >/dev/null 2>&1 \
  || e2e_fail "the lyrics were not imported"
e2e_start_app "$E2E_WORK/Evening Raga.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - Evening Raga$" 30 >/dev/null || e2e_fail "the song did not open"
e2e_click 677 332                                   # the karaoke panel's set chooser
xdotool key Down Return
sleep 0.5
e2e_click 440 120                                   # the panel's background takes the keys
e2e_key space
sleep 3.7
shoot karaoke-playing.png
e2e_key space
sleep 0.5
shoot main-window-song.png

# A dialog window, taken once it is up.
dialog() { # TITLE_REGEX
  E2E_DIALOG=$(e2e_wait_window "$1" 20)
  [ -n "$E2E_DIALOG" ] || { e2e_fail "no window $1"; return 1; }
  sleep 0.7
}
shoot_dialog() { # FILE
  import -window "$E2E_DIALOG" "$out/$1" 2>/dev/null && echo "wrote $out/$1 ($(identify -format %wx%h "$out/$1"))"
}
close_dialog() {
  xdotool windowactivate --sync "$E2E_DIALOG" key Escape 2>/dev/null
  sleep 0.5
}

e2e_menu "$MENU_FILE" 5                             # File > Song Info
if dialog "^Song Info$"; then
  e2e_dialog_origin "$E2E_DIALOG" 400 500
  e2e_dialog_field 240 36 "Evening Raga"
  e2e_dialog_field 240 148 "Asha Devi"
  e2e_dialog_field 240 180 "(c) 2024 Asha Devi"
  e2e_dialog_field 240 252 "Traditional"
  e2e_dialog_field 160 380 "1957"
  shoot_dialog song-info.png
  close_dialog
fi

# The program's outputs wired to its inputs, so that the calibration hears its noise.
jack_connect JUCEJack:out_1 JUCEJack:in_1 2>/dev/null
e2e_menu "$MENU_TOOLS" 1                            # Tools > Options
if dialog "^Options$"; then
  e2e_dialog_origin "$E2E_DIALOG" 500 600
  e2e_dialog_click 58 $((16 + 30 + 496 - 14))       # "Calibrate..." under the device selector
  sleep 0.5
  xdotool key Return                                # the question before the noise plays
  sleep 3
  shoot_dialog options-audio.png
  e2e_dialog_click 200 31                           # the "External Tools" tab
  sleep 0.5
  shoot_dialog options-tools.png
  close_dialog
fi
jack_disconnect JUCEJack:out_1 JUCEJack:in_1 2>/dev/null

# The plug-in list is the settings file's: scanned while the program is closed.
e2e_close_app
"$tool" plugins --scan LADSPA >/dev/null 2>&1
e2e_start_app "$E2E_WORK/Evening Raga.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - Evening Raga$" 30 >/dev/null || e2e_fail "the song did not open"
sleep 2
e2e_menu "$MENU_TOOLS" 2                            # Tools > Browse Effects
if dialog "^Browse Effects$"; then
  shoot_dialog browse-effects.png
  close_dialog
fi

e2e_menu "$MENU_HELP" 2                             # Help > About Nadavo Recorder
if dialog "^About Nadavo Recorder$"; then
  shoot_dialog about.png
  close_dialog
fi

e2e_menu "$MENU_FILE" 7 2                           # File > Export > MP3
e2e_choose_file "$E2E_WORK/Evening Raga.mp3"
if dialog "^Bouncing"; then
  sleep 2                                           # past the bounce, into the encoding
  shoot_dialog bounce.png
  e2e_wait_for 60 bash -c "! xdotool search --onlyvisible --name '^Bouncing' >/dev/null 2>&1"
fi

# The fx button of "YOUR VOICE" (second row, header from y 244): its
# properties, with the first effect of the first maker added.
e2e_click $((8 + 131 + 9)) $((244 + 27 + 10))
if dialog "^Properties$"; then
  e2e_dialog_origin "$E2E_DIALOG" 162 161
  e2e_dialog_click 16 148                           # "Add Effect": a menu of makers
  xdotool key Down Right; sleep 0.3; xdotool key Down Return
  sleep 1
  shoot_dialog track-properties.png
  close_dialog
fi
e2e_close_app

# The arrangement view. A beat is 60 pixels; the rows begin at x 183 of the
# main panel, the ruler at y 172 and "YOUR VOICE" at y 244.
cd "$E2E_WORK" || exit 1
sox -n -r 44100 -c 2 -b 16 backing.wav synth 60 sine 196 sine 294 tremolo 0.4 80 vol 0.35 \
  && sox -n -r 44100 -c 1 -b 16 Verse.wav synth 1.25 sine 440 vol 0.4 \
  && sox -n -r 44100 -c 1 -b 16 Chorus.wav synth 1.25 sine 523 vol 0.4 \
  && sox -n -r 44100 -c 1 -b 16 Bridge.wav synth 1.25 sine 587 vol 0.4 \
  && sox -n -r 44100 -c 2 -b 16 singer.wav synth 30 sine 330 tremolo 1.5 90 vol 0.6 \
  || { e2e_fail "sox failed"; exit 1; }
"$helper" song "Morning Song.nvz" backing.wav Verse.wav@2 Chorus.wav@15 Bridge.wav@28 >/dev/null 2>&1 \
  || { e2e_fail "the song could not be made"; exit 1; }
e2e_start_app "$E2E_WORK/Morning Song.nvz" || exit 1
e2e_wait_window "^Nadavo Recorder - Morning Song$" 30 >/dev/null || e2e_fail "the song did not open"
e2e_wait_for 10 bash -c 'jack_lsp 2>/dev/null | grep -q "JUCEJack:in_1"' || e2e_fail "the program has no JACK inputs"
e2e_click 483 270                                   # the take "Chorus"
e2e_drag 243 182 633 182                            # a loop range on the ruler
e2e_click 546 52                                    # playButton
sleep 1.6
shoot arrangement-playing.png
e2e_click 501 53                                    # stopButton
e2e_click 190 182                                   # a click on the ruler: no range
for i in 1 2 3; do e2e_click 628 54; done           # fwdButton: past the takes
e2e_click 592 53                                    # recButton arms "YOUR VOICE"
# The singer, fed to the program's inputs.
JACK_PLAY_CONNECT_TO="JUCEJack:in_%d" jack-play singer.wav >jack-play.log 2>&1 &
E2E_PIDS+=("$!")
sleep 0.5
e2e_click 546 52                                    # playButton
sleep 3.3
e2e_shot recording-screen
e2e_crop recording-screen 8 172 774 138 recording-tracks
cp "$E2E_ARTEFACTS/recording-tracks.png" "$out/arrangement-recording.png" && echo "wrote $out/arrangement-recording.png"
e2e_click 501 53                                    # stopButton keeps the take
sleep 1
kill "$E2E_PID" 2>/dev/null                         # the song is not saved
e2e_finish
