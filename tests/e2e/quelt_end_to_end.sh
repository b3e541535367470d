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

# The resistance box has the focus with its text selected: typing replaces it.
xdotool type --delay 30 150
click_dialog_units "$window" 138 36 50 17  # 电阻->温度
click_dialog_units "$window" 109 61 22 14  # 复制 beside the temperature box
expect_clipboard "130.47" "the temperature copy"
click_dialog_units "$window" 110 37 21 14  # 复制 beside the resistance box
expect_clipboard "150" "the resistance copy"

# The other direction, by keyboard from the temperature box: type, then Tab
# past 电阻->温度 to 温度->电阻 and press it with the space bar.
click_dialog_units "$window" 52 62 40 14
xdotool key --delay 30 ctrl+a
xdotool type --delay 30 25
xdotool key --delay 30 Tab Tab space
click_dialog_units "$window" 110 37 21 14
expect_clipboard "109.73" "the resistance after 温度->电阻"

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
