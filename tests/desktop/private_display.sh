# Sourced by the desktop tests, with the helpers they share. start_private_display WxH starts a private Xvfb with that screen (Xvfb
# picks a free display number itself and writes it to the pipe), exports DISPLAY for it, keeps its pid
# in $xvfb and waits until it answers. Exits 77 (skipped) when it does not start. Needs $work.
start_private_display() {
  local fifo=$work/displayfd number
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  read -r -t 60 number <"$fifo" || { echo "SKIP: Xvfb did not start"; exit 77; }
  display=:$number
  export DISPLAY=$display QT_QPA_PLATFORM=xcb
  unset XAUTHORITY  # the private server has no access control
  # A busy machine can take seconds before the new server answers: the program must not start before.
  local answered=
  for _ in $(seq 600); do xdotool getmouselocation >/dev/null 2>&1 && { answered=1; break; }; sleep 0.1; done
  [ -n "$answered" ] || { echo "SKIP: Xvfb on $display does not answer"; exit 77; }
}

# require_tools NAME...: exits 77 (skipped) when one of the programs is not installed.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

# A visible window of the copy with pid $2 whose title matches $1, as soon as there is one (its title
# read again, as a window may be found while it changes its title), within $3 tenths of a second (60 s).
wait_for_window() {
  local id
  for _ in $(seq "${3:-600}"); do
    for id in $(xdotool search --all --onlyvisible --pid "$2" --name "$1" 2>/dev/null); do
      xdotool getwindowname "$id" 2>/dev/null | grep -Eq "$1" && { echo "$id"; return 0; }
    done
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Closes the messages of the copy with pid $1 with Esc. Besides the notice of the session, a loaded
# machine may bring up the program's own note that the cycle's clock is not steady, once per copy at
# any time.
close_messages() {
  local id
  for _ in $(seq 50); do
    id=$(xdotool search --all --onlyvisible --pid "$1" --name '^Boodschap$' 2>/dev/null | head -n 1)
    [ -n "$id" ] || return 0
    xdotool windowfocus --sync "$id" 2>/dev/null && xdotool key Escape
    sleep 0.1
  done
}
