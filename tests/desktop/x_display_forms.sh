#!/usr/bin/env bash
# Runs the form tests whose outcome depends on the window manager (window frames known only once a
# window is on the screen) on a private Xvfb with a real window manager.
# Usage: x_display_forms.sh <test program> <gtest filter>
set -u
tests=$1
filter=$2
. "$(dirname "$0")/private_display.sh"
require_tools xprop openbox
work=$(mktemp -d)
wm=
xvfb=
trap 'kill $wm $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
start_private_display 1024x768
start_window_manager || { echo "SKIP: openbox did not start"; cat "$work/wm.log"; exit 77; }
# Under the sanitizer build, Qt's X11 platform leaves the session bus's allocations behind at exit.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan_system_libraries.supp"
"$tests" --gtest_filter="$filter"
