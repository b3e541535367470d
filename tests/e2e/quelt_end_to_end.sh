#!/bin/bash
# Drives the real program under an X server (run it through xvfb-run): the
# window appears whatever the arguments, typing and buttons work, each copy
# button puts its box's text on the clipboard, Esc and Enter end the process
# with status 0, and nothing is left behind.
set -euo pipefail
program=$1
unset QT_QPA_PLATFORM

source "$(dirname "${BASH_SOURCE[0]}")/x11_driving.sh"

# Toolkit options and plain arguments alike have no effect.
"$program" "two words" plain --platform offscreen -style=windows -reverse &
pid=$!
window=$(wait_for_window)
xdotool windowfocus --sync "$window"
sleep 0.3
windows=$(xdotool search --onlyvisible --name '^quelt$' | wc -l)
[[ $windows -eq 1 ]] || fail "$windows windows named quelt are shown, not one"

convert_and_copy_both_ways "$window"

xdotool key Escape
expect_ended "$pid" "Esc"

# Enter in a box ends the program too.
"$program" &
pid=$!
window=$(wait_for_window)
xdotool windowfocus --sync "$window"
sleep 0.3
xdotool key Return
expect_ended "$pid" "Enter"

echo "end-to-end: passed"
