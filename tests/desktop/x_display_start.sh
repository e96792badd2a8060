#!/usr/bin/env bash
# Starts the real program on an X display (a private Xvfb), answers the start dialog with Esc and checks
# the main window's title; then checks that the tool letters still start elements after a menu command
# chosen from the keyboard. Keeps screenshots beside the other test artefacts.
# Usage: x_display_start.sh <VestrelWin> <artefact folder>
set -u
program=$1
artefacts=$2
work=$(mktemp -d)
app=
xvfb=
trap 'kill $app $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/private_display.sh"
require_tools xdotool
start_private_display 1024x768
cd "$work"
"$program" >"$work/out.log" 2>&1 &
app=$!

info=$(wait_for_window '^Info$' "$app") || { echo "FAIL: the start dialog did not show"; cat "$work/out.log"; exit 1; }
xdotool windowfocus --sync "$info" 2>/dev/null; xdotool key Escape
for _ in $(seq 600); do xdotool search --onlyvisible --name '^Info$' >/dev/null 2>&1 || break; sleep 0.1; done
main=$(wait_for_window '^Brandelwyn Modelspoorprogramma - ' "$app") || { echo "FAIL: no main window"; cat "$work/out.log"; exit 1; }
title=$(xdotool getwindowname "$main")
echo "title: $title"
case "$title" in
  "Brandelwyn Modelspoorprogramma - geennaam.vtl - geennaam.loc") ;;
  *) echo "FAIL: unexpected title"; exit 1 ;;
esac
if xdotool search --onlyvisible --name '^Info$' >/dev/null 2>&1; then
  echo "FAIL: Esc did not close the start dialog"; exit 1
fi
mkdir -p "$artefacts"
command -v import >/dev/null && import -display "$display" -window root "$artefacts/x_display_start.png" 2>/dev/null
[ -f vestrel.cfg ] || { echo "FAIL: vestrel.cfg was not written"; exit 1; }

# Keys after a menu command chosen from the keyboard: Alt+V, O ("Opfrissen" of "Divers"), then `s` must
# start a signal entry (its prompt in red on the status line), not open the menu "Stuurpost".
red_pixels() { pixels_of "$main" '#FF0000'; }
command -v import >/dev/null && command -v convert >/dev/null || { echo "SKIP: ImageMagick is not installed"; exit 77; }
xdotool windowactivate --sync "$main" 2>/dev/null; xdotool windowfocus --sync "$main" 2>/dev/null
before=$(red_pixels)
# The menu is a window of its own: each key waits until it has opened or closed.
until_windows() {
  for _ in $(seq 600); do [ "$(window_count)" "$1" "$2" ] && return 0; sleep 0.1; done
  echo "FAIL: $3"; exit 1
}
shown=$(window_count)
xdotool key --delay 150 alt+v
until_windows -gt "$shown" "Alt+V opened no menu"
xdotool key o
until_windows -le "$shown" "O did not close the menu"
xdotool key s
after=$before
for _ in $(seq 600); do
  sleep 0.1
  after=$(red_pixels)
  [ "$after" -gt $((before + 2000)) ] && break
done
import -display "$display" -window root "$artefacts/x_display_menu_keys.png" 2>/dev/null
echo "red pixels before s: $before, after: $after"
[ "$after" -gt $((before + 2000)) ] || { echo "FAIL: s after Alt+V, O started no signal entry (no prompt)"; exit 1; }
echo "2 passed, 0 failed"
exit 0
