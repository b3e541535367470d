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

# The resistance box has the focus with its text selected: typing replaces it.
xdotool type --delay 30 150
click_dialog_units "$window" 138 36 50 17  # 电阻->温度
click_dialog_units "$window" 109 61 22 14  # 复制 beside the temperature box
expect_clipboard "130.47" "the temperature copy"
click_dialog_units "$window" 110 37 21 14  # 复制 beside the resistance box
expect_clipboard "150" "the resistance copy"

# The other direction, by keyboard from the temperature box.
click_dialog_units "$window" 52 62 40 14
xdotool key --delay 30 ctrl+a
xdotool type --delay 30 25
xdotool key --delay 30 Tab Tab space
click_dialog_units "$window" 110 37 21 14
expect_clipboard "109.73" "the resistance after 温度->电阻"

# The system menu from the keyboard; the About entry is its last.
xdotool key --delay 50 alt+space
sleep 0.5
xdotool key --delay 50 Up Return
about=""
for _ in $(seq 100); do
    about=$(xdotool search --onlyvisible --name '^关于 quelt$' 2>/dev/null | head -1 || true)
    [[ -n "$about" ]] && break
    sleep 0.05
done
[[ -n "$about" ]] || fail "Alt+Space and the last entry opened no About box"
xdotool key --delay 50 Return
for _ in $(seq 100); do
    [[ -z "$(xdotool search --onlyvisible --name '^关于 quelt$' 2>/dev/null || true)" ]] && break
    sleep 0.05
done
[[ -z "$(xdotool search --onlyvisible --name '^关于 quelt$' 2>/dev/null || true)" ]] || fail "Enter left the About box open"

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
