#!/usr/bin/env bash
# The windows that stand at the bottom of a 1280 x 1024 screen keep their frames on it: the real program
# with the sample layout under a window manager (openbox) starts the animation viewer from "Divers",
# "Animatie" (the manager places it beside the main window, in the screen's corner) and the drawing demo
# from "Demo" (its window at the bottom of the screen). Each frame is measured as the X server has it:
# the client area's place on the screen grown by the frame the window manager declares around it.
# (Under a window manager, xdotool's getwindowgeometry adds the frame's offset to the window's place once
# more: it reports these windows 20 pixels lower than they stand.) Keeps a screenshot beside the other
# test artefacts.
# Usage: x_display_on_screen.sh <VestrelWin> <folder with the sample data> <artefact folder>
set -u
program=$(readlink -f "$1")
data=$(readlink -f "$2")
artefacts=$3
work=$(mktemp -d)
app=
anim=
wm=
xvfb=
trap 'kill $app $anim $wm $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/private_display.sh"
require_tools xprop xwininfo openbox import
mkdir -p "$artefacts"

fail() {
  echo "FAIL: $1"
  import -display "$display" -window root "$artefacts/x_display_on_screen_fail.png" 2>/dev/null
  echo "--- program output"; cat "$work/out.log" 2>/dev/null
  exit 1
}

start_private_display 1280x1024
start_window_manager || fail "the window manager did not start: $(cat "$work/wm.log")"
mkdir -p "$work/run"
cp -r "$data"/. "$work/run"/
(cd "$work/run" && exec "$program" >"$work/out.log" 2>&1) &
app=$!
info=$(wait_for_window '^Info$' "$app") || fail "the start dialog did not show"
xdotool windowactivate --sync "$info" 2>/dev/null; xdotool key Escape
main=$(wait_for_window '^Brandelwyn Modelspoorprogramma - voorbeeld\.vtl' "$app") || fail "no main window"

# The frame of the managed window $1 on the screen: "left top right bottom", right and bottom just
# outside it; nothing until the window is framed and shown.
frame_of() {
  local x= y= w= h= extents l r t b
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$extents" ] && xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 1
  eval "$(xwininfo -id "$1" | awk -F': *' '/Absolute upper-left X/ { print "x=" $2 } /Absolute upper-left Y/ { print "y=" $2 }
                                          /^ *Width/ { print "w=" $2 } /^ *Height/ { print "h=" $2 }')"
  IFS=, read -r l r t b <<<"$extents"
  echo "$((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))"
}
# The frame of window $1 once its bottom edge lies at least at $2 (where the window is placed after it
# is shown, it first stands elsewhere).
frame_reaching() {
  local frame
  for _ in $(seq 600); do
    frame=$(frame_of "$1") && [ "${frame##* }" -ge "$2" ] && { echo "$frame"; return 0; }
    sleep 0.1
  done
  return 1
}
# Opens a menu of the main window with key $1 and chooses its item with key $2 once the menu is there.
choose() {
  local shown
  shown=$(window_count)
  xdotool windowactivate --sync "$main" 2>/dev/null; xdotool key "$1"
  for _ in $(seq 600); do [ "$(window_count)" -gt "$shown" ] && break; sleep 0.1; done
  xdotool key "$2"
}
passed=0
expect_on_screen() {
  local left top right bottom
  read -r left top right bottom <<<"$2"
  echo "$1: frame from ($left, $top) to ($right, $bottom)"
  [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le 1280 ] && [ "$bottom" -le 1024 ] ||
    fail "$1 runs past the screen of 1280 x 1024"
  passed=$((passed + 1))
}

# The viewer, a program of its own that the main program starts without waiting for it.
choose alt+v a
viewer=
for _ in $(seq 600); do
  viewer=$(xdotool search --all --onlyvisible --name '^Vestrel animatie$' 2>/dev/null | head -n 1)
  [ -n "$viewer" ] && break
  sleep 0.1
done
[ -n "$viewer" ] || fail "Divers, Animatie started no viewer"
anim=$(xdotool getwindowpid "$viewer")
frame=$(frame_reaching "$viewer" 0) || fail "the viewer's window was not framed"
expect_on_screen "the viewer's window" "$frame"
import -display "$display" -window root "$artefacts/x_display_on_screen.png" 2>/dev/null

# The drawing demo, the first item of "Demo": its window is shown, then placed at the bottom of the screen.
choose alt+d Return
bar=$(wait_for_window '^Demo 1' "$app") || fail "Demo started no demo"
frame=$(frame_reaching "$bar" $((1024 - 16))) || fail "the demo window did not come to the bottom of the screen"
expect_on_screen "the demo window" "$frame"
import -display "$display" -window root "$artefacts/x_display_on_screen.png" 2>/dev/null
echo "$passed passed, 0 failed"
exit 0
