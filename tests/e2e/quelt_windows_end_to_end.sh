#!/bin/bash
# Drives quelt.exe under wine, on an X server with a window manager (run it
# through xvfb-run and with_window_manager.sh): typing and buttons work, the
# system menu opened with Alt+Space has the About entry, which opens the
# About box, each copy button puts its box's text on the clipboard for X
# programs, Esc and Enter end the process with status 0, and no window is
# left.
set -euo pipefail
run_windows=$1
program=$2
export QUELT_WINE_DESKTOP=1
source "$(dirname "${BASH_SOURCE[0]}")/x11_driving.sh"

"$run_windows" "$program" &
pid=$!
window=$(wait_for_window)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.3

convert_and_copy_both_ways "$window"

# The system menu from the keyboard; the About entry is its last.
xdotool key --delay 50 alt+space
sleep 0.5
xdotool key --delay 50 Up Return
wait_for_window "关于 quelt" >/dev/null
xdotool key --delay 50 Return
wait_for_no_window "关于 quelt"

xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key Escape
expect_ended "$pid" "Esc"

"$run_windows" "$program" &
pid=$!
window=$(wait_for_window)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.3
xdotool key Return
expect_ended "$pid" "Enter"

echo "end-to-end under wine: passed"
