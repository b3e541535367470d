#!/bin/bash
# Drives quelt.exe under wine, on an X server with a window manager (run it
# through xvfb-run and with_window_manager.sh): typing and buttons work, the
# system menu opened with Alt+Space has the About entry, which opens the
# About box, each copy button puts its box's text on the clipboard for X
# programs, Esc and Enter end the process with status 0, and no window is
# left. Two windows started the same way live side by side: the first one's
# end leaves the second running, with its values.
set -euo pipefail
run_windows=$1
program=$2
export QUELT_WINE_DESKTOP=1
source "$(dirname "${BASH_SOURCE[0]}")/x11_driving.sh"

"$run_windows" "$program" &
pid=$!
window=$(wait_for_window)
activate_window "$window"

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
activate_window "$window"
xdotool key Return
expect_ended "$pid" "Enter"

"$run_windows" "$program" &
first=$!
one=$(wait_for_window)
"$run_windows" "$program" &
second=$!
two=$(wait_for_window quelt "$one")
activate_window "$two"
xdotool type --delay 30 123
activate_window "$one"
xdotool key Escape
status=0
wait "$first" || status=$?
[[ $status -eq 0 ]] || fail "the first of two windows: exit status $status"
sleep 1
kill -0 "$second" 2>/dev/null || fail "the second window ended with the first"
activate_window "$two"
click_dialog_units "$two" 110 37 21 14
expect_clipboard "123" "the second window's resistance after the first one ended"
xdotool key Escape
expect_ended "$second" "Esc in the second window"

echo "end-to-end under wine: passed"
