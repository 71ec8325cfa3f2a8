# Shell helpers for driving the real program under a virtual display, sourced
# by the end-to-end tests and the screenshot and start-up scripts.
#
#   e2e_init NAME             scratch folder, NADAVO_HOME, artefact folder
#   e2e_start_display         Xvfb (1280x800) and openbox on a free display
#   e2e_start_jack            a JACK dummy server of our own (44100 Hz) as the sound card
#   e2e_start_app [ARGS...]   the program; sets E2E_PID and E2E_WID
#   e2e_click X Y             a click at main-panel coordinates
#   e2e_drag X1 Y1 X2 Y2      a drag with the left button between main-panel coordinates
#   e2e_menu MENU_X DOWNS [RIGHT DOWNS]  a menu of the menu bar walked with the keyboard
#   e2e_key KEYS... / e2e_type TEXT
#   e2e_shot NAME             screenshot of the screen into the artefact folder
#   e2e_choose_file PATH      types a path into the file chooser and confirms
#   e2e_dialog_origin WID W H where the content (W x H) of a dialog window lies
#   e2e_dialog_click X Y / e2e_dialog_field X Y TEXT   a click, or text typed into a field, in it
#   e2e_save FILE             the save button; fails unless FILE changes
#   e2e_drag_file HELPER FILE X Y   drags a file from outside onto the panel
#   e2e_fail MESSAGE          reports, keeps the screenshots, marks failure
#   e2e_finish                closes everything; exit status of the test
#
# Screenshots are kept in $E2E_ARTEFACTS (printed) when a test fails.

E2E_FAILED=0
E2E_PIDS=()

e2e_init() {
  E2E_NAME="$1"
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/nadavo-e2e-$1.XXXXXX")
  export NADAVO_HOME="$E2E_WORK/home"
  mkdir -p "$NADAVO_HOME"
  E2E_ARTEFACTS="${NADAVO_E2E_ARTEFACTS:-$E2E_WORK/artefacts}"
  mkdir -p "$E2E_ARTEFACTS"
  # No sound card here; a test that needs one starts a JACK server of its own.
  export JACK_DEFAULT_SERVER="${JACK_DEFAULT_SERVER:-nadavo-e2e-none-$$}"
  export JACK_NO_START_SERVER=1
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  local i
  # The newest first: the program before the sound server and the display.
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${E2E_PIDS[$i]}" 2>/dev/null
    wait "${E2E_PIDS[$i]}" 2>/dev/null
  done
  if [ "$E2E_FAILED" -ne 0 ]; then
    echo "screenshots and logs kept in $E2E_ARTEFACTS"
    cp "$E2E_WORK"/*.log "$E2E_ARTEFACTS"/ 2>/dev/null
  elif [ -z "${NADAVO_E2E_ARTEFACTS-}" ]; then
    rm -rf "$E2E_WORK"
  fi
}

e2e_start_display() {
  local n
  for n in $(seq 90 189); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$E2E_WORK/xvfb.log" 2>&1 &
    local xpid=$! i
    for i in $(seq 1 50); do
      kill -0 "$xpid" 2>/dev/null || break
      DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1 && break
      sleep 0.1
    done
    if kill -0 "$xpid" 2>/dev/null && DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
      export DISPLAY=":$n"
      E2E_PIDS+=("$xpid")
      openbox >"$E2E_WORK/openbox.log" 2>&1 &
      E2E_PIDS+=("$!")
      sleep 0.5
      return 0
    fi
    kill "$xpid" 2>/dev/null
  done
  echo "no free display"; return 1
}

e2e_start_jack() {
  export JACK_DEFAULT_SERVER="nadavo-e2e-$E2E_NAME-$$"
  unset JACK_NO_START_SERVER
  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 512 >"$E2E_WORK/jack.log" 2>&1 &
  E2E_PIDS+=("$!")
  jack_wait -w -t 10 >/dev/null || { e2e_fail "no JACK server"; return 1; }
}

# e2e_wait_window TITLE_REGEX [SECONDS]: prints the window id.
# A search is tried again until the time is up: xdotool gives up at once when a
# window vanishes while it looks (the progress windows of an open come and go).
# Fails when no such window appeared.
e2e_wait_window() {
  local deadline=$((SECONDS + ${2:-30})) id
  while ((SECONDS < deadline)); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

e2e_start_app() {
  "$E2E_APP" "$@" >>"$E2E_WORK/app.log" 2>&1 &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
  E2E_WID=$(e2e_wait_window "^Nadavo Recorder" 60)
  [ -n "$E2E_WID" ] || { e2e_fail "the main window did not appear"; return 1; }
  sleep 0.5
  xdotool windowactivate --sync "$E2E_WID" 2>/dev/null
  e2e_panel_origin
}

# Where the main panel's (0, 0) is on the screen: the window's content area.
e2e_panel_origin() {
  eval "$(xdotool getwindowgeometry --shell "$E2E_WID")"
  # The window draws its own title bar, 26 pixels with a one-pixel frame line under it.
  E2E_PX=$((X + 1))
  E2E_PY=$((Y + ${E2E_TITLE_HEIGHT:-28}))
}

e2e_click() {
  xdotool mousemove --sync $((E2E_PX + $1)) $((E2E_PY + $2)) click 1
  sleep 0.3
}

# The button goes down, the mouse moves in steps as a hand would, and the button comes up.
e2e_drag() {
  local i steps=8
  xdotool mousemove --sync $((E2E_PX + $1)) $((E2E_PY + $2)) mousedown 1
  sleep 0.2
  for ((i = 1; i <= steps; i++)); do
    xdotool mousemove --sync $((E2E_PX + $1 + ($3 - $1) * i / steps)) $((E2E_PY + $2 + ($4 - $2) * i / steps))
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.4
}

# e2e_menu MENU_X DOWNS [SUBMENU_DOWNS]: clicks the menu title at MENU_X in the
# menu bar (which lies over the panel at 8,103 to 408,125), presses Down DOWNS
# times, and either Return or, with SUBMENU_DOWNS, Right, Down that often and Return.
e2e_menu() {
  e2e_click "$1" 114
  local i
  for ((i = 0; i < $2; i++)); do xdotool key Down; sleep 0.1; done
  if [ -n "${3-}" ]; then
    xdotool key Right; sleep 0.3
    for ((i = 0; i < $3; i++)); do xdotool key Down; sleep 0.1; done
  fi
  xdotool key Return
  sleep 0.5
}

# Keys go to the main window, made active first as a user's click would.
e2e_key() {
  [ -n "${E2E_WID-}" ] && xdotool windowactivate --sync "$E2E_WID" 2>/dev/null
  xdotool key --delay 80 "$@"
  sleep 0.3
}
e2e_type() { xdotool type --delay 20 "$1"; sleep 0.2; }

e2e_shot() { import -window root "$E2E_ARTEFACTS/$1.png" 2>/dev/null; }

# e2e_crop SHOT X Y W H OUT: a region of a screenshot in panel coordinates.
e2e_crop() {
  convert "$E2E_ARTEFACTS/$1.png" -crop "$4x$5+$((E2E_PX + $2))+$((E2E_PY + $3))" +repage "$E2E_ARTEFACTS/$6.png"
}

# Types a whole path into the open file chooser's file-name box and confirms it.
# The chooser is the framework's own window; its file-name box lies 63 pixels
# above its bottom edge.
e2e_choose_file() {
  local wid
  wid=$(e2e_wait_window "${2:-^Choose}" 20)
  [ -n "$wid" ] || { e2e_fail "no file chooser appeared"; return 1; }
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 63)) click 1
  sleep 0.2
  xdotool key ctrl+a BackSpace
  e2e_type "$1"
  # The first Return goes to the file's folder, the second confirms the file.
  xdotool key Return
  sleep 0.5
  xdotool key Return
  sleep 0.5
}

# e2e_dialog_origin WID W H: the screen position of a dialog's content of W x H
# pixels, which fills the window under its title bar inside an equal frame.
e2e_dialog_origin() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local frame=$(( (WIDTH - $2) / 2 ))
  E2E_DX=$((X + frame))
  E2E_DY=$((Y + HEIGHT - $3 - frame))
  xdotool windowactivate --sync "$1" 2>/dev/null
}
e2e_dialog_click() {
  xdotool mousemove --sync $((E2E_DX + $1)) $((E2E_DY + $2)) click 1
  sleep 0.3
}
# A label field opens its editor at a click; the text replaces what it held.
e2e_dialog_field() {
  e2e_dialog_click "$1" "$2"
  xdotool key ctrl+a BackSpace
  e2e_type "$3"
  xdotool key Return
  sleep 0.3
}

# e2e_drag_file HELPER FILE X Y [SHOT]: drags FILE from the test helper's
# "Drag source" window (an XDND source, as a file manager is) onto the main
# panel's (X, Y), as a hand does: pressed, moved in steps, held there with a
# pixel's tremble, released; SHOT names a screenshot taken while it is held.
# The source sends a new position only once the program has answered the one
# before, and the file lands where the program was last told it is: three
# seconds of tremble make sure that is the target, on a loaded machine too.
e2e_drag_file() {
  "$1" drag "$2" 1100 660 >>"$E2E_WORK/helper.log" 2>&1 &
  local drag_pid=$! source_wid i
  E2E_PIDS+=("$drag_pid")
  source_wid=$(e2e_wait_window "^Drag source$" 20)
  [ -n "$source_wid" ] || { e2e_fail "the drag source did not appear"; return 1; }
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$source_wid")"
  xdotool mousemove --sync $((X + 60)) $((Y + 40)) mousedown 1
  sleep 0.3
  local target_x=$((E2E_PX + $3)) target_y=$((E2E_PY + $4))
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove --sync $((X + 60 + (target_x - X - 60) * i / 10)) $((Y + 40 + (target_y - Y - 40) * i / 10))
    sleep 0.1
  done
  for i in $(seq 1 10); do
    xdotool mousemove --sync $((target_x + i % 2)) "$target_y"
    sleep 0.3
  done
  xdotool mousemove --sync "$target_x" "$target_y"
  sleep 0.3
  [ -n "${5-}" ] && e2e_shot "$5"
  xdotool mouseup 1
  e2e_wait_for 10 bash -c "! kill -0 $drag_pid 2>/dev/null" || { e2e_fail "the drag did not end"; return 1; }
  sleep 1
}

# e2e_wait_for SECONDS COMMAND...: polls until the command succeeds.
e2e_wait_for() {
  local limit=$(( $1 * 10 )) i; shift
  for i in $(seq 1 "$limit"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# e2e_save FILE: clicks the main window's save button and waits for the song
# archive FILE to be written anew.
e2e_save() {
  local before
  before=$(md5sum <"$1")
  [ -n "${E2E_WID-}" ] && xdotool windowactivate --sync "$E2E_WID" 2>/dev/null
  e2e_click 90 145                                  # fileSaveButton
  e2e_wait_for 20 bash -c '[ "$(md5sum <"$1")" != "$2" ]' _ "$1" "$before" || e2e_fail "Save did not write $1"
  # The archive is in place a moment before the progress window goes, and
  # until it goes the song's windows take no clicks.
  e2e_wait_for 20 bash -c "! xdotool search --onlyvisible --name '^Saving song' >/dev/null 2>&1" \
    || e2e_fail "the progress window stayed after saving"
  sleep 0.5
}

e2e_fail() {
  echo "FAIL $E2E_NAME: $*"
  E2E_FAILED=1
  e2e_shot "failure-$(date +%s%N)"
}

e2e_close_app() {
  [ -n "${E2E_WID-}" ] && xdotool windowactivate --sync "$E2E_WID" key alt+F4 2>/dev/null
  e2e_wait_for 10 bash -c "! kill -0 $E2E_PID 2>/dev/null" || kill "$E2E_PID" 2>/dev/null
}

e2e_finish() {
  [ "$E2E_FAILED" -eq 0 ] && echo "ok $E2E_NAME"
  return "$E2E_FAILED"
}
