# Sourced by the desktop tests, with the helpers they share. Needs $work (a scratch folder of the test's
# own).
#
# start_private_display WxH starts a private Xvfb with that screen, exports DISPLAY and XAUTHORITY for it,
# keeps its pid in $xvfb and waits until it answers. Exits 77 (skipped) when it does not start.
# Xvfb picks a free display number itself and writes it to the pipe; it takes no lock file for it, so
# another user's X server, window manager or xdotool may still be pointed at that number. The display
# therefore admits only clients with its own cookie: no other program on the machine can open a window
# on it, take over its window manager or send it keys.
start_private_display() {
  require_tools Xvfb xauth xdotool
  local fifo=$work/displayfd number cookie
  export XAUTHORITY=$work/Xauthority
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  # The server takes every cookie of its file, whatever display an entry names; the clients look theirs
  # up by the display number, known once the server has chosen it.
  xauth -q add :0 MIT-MAGIC-COOKIE-1 "$cookie" 2>/dev/null
  mkfifo "$fifo"
  # -noreset: by default the server starts afresh whenever its last client leaves (as the probe below
  # does), and a client connecting meanwhile is cut off.
  Xvfb -displayfd 3 -auth "$XAUTHORITY" -noreset -screen 0 "$1x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  read -r -t 60 number <"$fifo" || { echo "SKIP: Xvfb did not start"; exit 77; }
  display=:$number
  xauth -q add "$display" MIT-MAGIC-COOKIE-1 "$cookie" 2>/dev/null
  export DISPLAY=$display QT_QPA_PLATFORM=xcb
  # A busy machine can take seconds before the new server answers: the program must not start before.
  local answered=
  for _ in $(seq 600); do xdotool getmouselocation >/dev/null 2>&1 && { answered=1; break; }; sleep 0.1; done
  [ -n "$answered" ] || { echo "SKIP: Xvfb on $display does not answer"; exit 77; }
}

# start_window_manager starts openbox on the private display with its built-in settings (none of the
# user's), keeps its pid in $wm and returns once it manages the screen, which it shows by naming itself
# on the root window; 1 when it does not (its output in $work/wm.log).
start_window_manager() {
  (export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_CACHE_HOME=$work/.cache XDG_DATA_HOME=$work/.local/share
   exec openbox --sm-disable) >"$work/wm.log" 2>&1 &
  wm=$!
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$wm" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# How many windows stand on the private display (an open menu is a window of its own).
window_count() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }

# How many pixels of window $1 have exactly the colour $2 (#RRGGBB); -1 when no picture comes.
pixels_of() {
  import -display "$display" -window "$1" "$work/pixels.png" 2>/dev/null || { echo -1; return; }
  convert "$work/pixels.png" -fill black +opaque "$2" -fill white -opaque "$2" -colorspace gray \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo -1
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
