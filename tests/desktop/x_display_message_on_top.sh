#!/usr/bin/env bash
# The message window comes above the program's other windows: the real program with the sample layout
# and its trains, F11 starts a session, Ctrl+Del and Enter take the first row's locomotive off the track,
# Ctrl+Ins opens the locomotive panel to put it back, and a click on the block where the other
# locomotive stands is refused with "Dit blok is reeds voorbehouden !" while the panel takes up the
# block. The message must stand above the panel: on a bare X display (the X server's own stacking), and
# under a window manager (openbox, its stacking order; that half is skipped when openbox is missing).
# Every wait is for a state. Keeps screenshots beside the other test artefacts.
# Usage: x_display_message_on_top.sh <VestrelWin> <folder with voorbeeld.vtl, voorbeeld.loc, vestrel.cfg>
#        <artefact folder>
set -u
program=$(readlink -f "$1")
data=$(readlink -f "$2")
artefacts=$3
base=$(mktemp -d)
app=
wm=
xvfb=
trap 'kill $app $wm $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$base"' EXIT
. "$(dirname "$0")/private_display.sh"
require_tools xprop xwininfo import convert compare
mkdir -p "$artefacts"

fail() {
  echo "FAIL ($case): $1"
  import -display "$display" -window root "$artefacts/x_display_message_on_top_${case}_fail.png" 2>/dev/null
  echo "--- program output"; cat "$work/out.log" 2>/dev/null
  exit 1
}

focus() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null; }
# The two windows top first: the X server's children of the root window on a bare display (xwininfo
# lists them top first), the window manager's list (bottom to top) under openbox.
topmost_of_two() {
  if [ -z "$wm" ]; then
    xwininfo -root -children 2>/dev/null | awk '{ print $1 }' | grep -E '^0x' | while read -r w; do printf '%d\n' "$w"; done |
      grep -xE "$lok|$msg" | head -n 1
  else
    xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/.*# //; s/,/ /g' | tr ' ' '\n' | grep . |
      while read -r w; do printf '%d\n' "$w"; done | grep -xE "$lok|$msg" | tail -n 1
  fi
}

# Runs the scenario on a new private display, under openbox when $2 is set, else on the bare display.
run_case() {
  case=$1
  work=$base/$case
  mkdir -p "$work"
  start_private_display 1280x1024
  wm=
  if [ -n "$2" ]; then
    start_window_manager || fail "the window manager did not start: $(cat "$work/wm.log")"
  fi
  cp "$data/voorbeeld.vtl" "$data/voorbeeld.loc" "$data/vestrel.cfg" "$work/"
  (cd "$work" && exec "$program" >"$work/out.log" 2>&1) &
  app=$!

  local info main notice block
  info=$(wait_for_window '^Info$' "$app") || fail "the start dialog did not show"
  focus "$info"; xdotool key Escape
  main=$(wait_for_window '^Brandelwyn Modelspoorprogramma - voorbeeld\.vtl' "$app") || fail "no main window with the sample layout"
  # The control-post menu opens once the program has measured its cycle: F11 again until it answers.
  notice=
  for _ in $(seq 8); do
    focus "$main"; xdotool key F11
    notice=$(wait_for_window '^Boodschap$' "$app" 100) && break
  done
  [ -n "$notice" ] || fail "F11 started no session (no notice)"
  close_messages "$app"

  # Ctrl+Del asks on the status line (red) which vehicle to take off; Enter takes the first row's
  # locomotive at the cycle's next tick, and the control-post rows at the top of the window change.
  # Ctrl+Ins acts at once: before that tick it would find every locomotive on the track and open nothing.
  local status
  rows() { import -display "$display" -window "$main" "$work/top.png" 2>/dev/null &&
           convert "$work/top.png" -crop 800x100+0+0 +repage "$1" 2>/dev/null; }
  focus "$main"
  status=$(pixels_of "$main" '#FF0000')
  rows "$work/rows_before.png" || fail "no picture of the main window"
  xdotool key ctrl+Delete
  for _ in $(seq 600); do [ "$(pixels_of "$main" '#FF0000')" -gt $((status + 2000)) ] && break; sleep 0.1; done
  [ "$(pixels_of "$main" '#FF0000')" -gt $((status + 2000)) ] || fail "Ctrl+Del asked for no vehicle"
  xdotool key Return
  local left=
  for _ in $(seq 600); do
    rows "$work/rows_after.png" && [ "$(compare -metric AE "$work/rows_before.png" "$work/rows_after.png" null: 2>&1)" != 0 ] &&
      { left=1; break; }
    sleep 0.1
  done
  [ -n "$left" ] || fail "Enter took no locomotive off the track"
  focus "$main"; xdotool key ctrl+Insert
  lok=$(wait_for_window '^Locomotief op spoor zetten$' "$app" 100) || fail "Ctrl+Ins opened no locomotive panel"
  # The other locomotive's block is drawn in magenta; a point of it right of the locomotive's symbol.
  import -display "$display" -window "$main" "$work/main.png" 2>/dev/null || fail "no picture of the main window"
  block=$(convert "$work/main.png" txt:- 2>/dev/null | awk -F'[,: ]+' '/#FF00FF/ && $1 > 300 { print $1, $2; exit }')
  [ -n "$block" ] || fail "no magenta block in the main window"
  xdotool mousemove --window "$main" ${block% *} ${block#* } click 1
  msg=$(wait_for_window '^Boodschap$' "$app" 100) || fail "the reserved block gave no message"

  # The stacking settles once the window system has handled the mapping and the raises.
  for _ in $(seq 100); do [ "$(topmost_of_two)" = "$msg" ] && break; sleep 0.1; done
  import -display "$display" -window root "$artefacts/x_display_message_on_top_$case.png" 2>/dev/null
  [ "$(topmost_of_two)" = "$msg" ] || fail "the message stands below the locomotive panel"
  passed=$((passed + 1))
  kill $app $wm $xvfb 2>/dev/null
  wait 2>/dev/null
  app= wm= xvfb=
}

passed=0
run_case bare ""
if command -v openbox >/dev/null; then
  run_case openbox 1
else
  echo "openbox is not installed: the window-manager half is skipped"
fi
echo "$passed passed, 0 failed"
exit 0
