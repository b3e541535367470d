#!/bin/bash
# Drives the real program under an X server (run it through xvfb-run): the
# window appears whatever the arguments, typing and buttons work, each copy
# button puts its box's text on the clipboard, pasted text ends at its line
# break, the system menu opens from the keyboard, Esc and Enter end the
# process with status 0, a normal run writes nothing to the terminal, and
# nothing is left behind. Then the same window under openbox: what the
# window manager is told, and the About box's owner and icon. Last, no
# display to use: one clear line and status 1.
set -euo pipefail
program=$1
unset QT_QPA_PLATFORM
here=$(dirname "${BASH_SOURCE[0]}")
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

source "$here/x11_driving.sh"

# Presses the key that opens a menu, then the others once it is shown.
menu_then_keys() {
    xdotool key "$1"
    shift
    sleep 0.3
    xdotool key --delay 50 "$@"
}

# Opens the About box through the system menu from the keyboard (the
# About entry is the menu's last), checks it and closes it with Enter.
about_from_keys() {
    local what=$1
    shift
    xdotool key --delay 50 "$@"
    sleep 0.3
    xdotool key --delay 50 Up Return
    wait_for_window "关于 quelt" >/dev/null || fail "$what opened no About box"
    xdotool key --delay 50 Return
    wait_for_no_window "关于 quelt"
}

# Toolkit options and plain arguments alike have no effect.
"$program" "two words" plain --platform offscreen -style=windows -reverse 2>"$errors" &
pid=$!
window=$(wait_for_window) || fail "the program wrote: $(cat "$errors")"
xdotool windowfocus --sync "$window"
sleep 0.3
windows=$(xdotool search --onlyvisible --name '^quelt$' | wc -l)
[[ $windows -eq 1 ]] || fail "$windows windows named quelt are shown, not one"

convert_and_copy_both_ways "$window"

# Pasted text, as copied from a terminal, ends at its line break.
printf '150\n' | xclip -selection clipboard
click_dialog_units "$window" 52 37 40 14
xdotool key --delay 30 ctrl+a ctrl+v
click_dialog_units "$window" 138 36 50 17  # 电阻->温度
[[ -z "$(xdotool search --onlyvisible --name '^quelt$' | sed -n 2p)" ]] || fail "pasting 150 and a line feed brought a message"
click_dialog_units "$window" 109 61 22 14
expect_clipboard "130.47" "the temperature after pasting 150 and a line feed"

# The system menu without a window manager: Alt+Space anywhere, also in an
# edit box, which keeps its text; Shift+F10 on a button.
about_from_keys "Alt+Space on a button" alt+space
click_dialog_units "$window" 52 37 40 14
about_from_keys "Alt+Space in the resistance box" alt+space
# A chord with Alt types nothing into a box.
click_dialog_units "$window" 52 37 40 14
xdotool key --delay 30 alt+a alt+m alt+1 alt+period
click_dialog_units "$window" 110 37 21 14  # 复制 beside the resistance box
expect_clipboard "150" "the resistance box after Alt+Space and Alt chords"
click_dialog_units "$window" 52 37 40 14
xdotool key --delay 50 Tab Tab  # past the temperature box to 电阻->温度
about_from_keys "Shift+F10 on 电阻->温度" shift+F10

# 移动 from the keyboard: the arrow keys move the window by 8 pixels, Enter
# ends the move, Esc puts the window back.
start=$(window_position "$window")
menu_then_keys alt+space m Left Left Down Return
expect_position "$window" "$start" -16 8 "the converter window after 移动, Left, Left, Down, Enter"
menu_then_keys alt+space m Right Up Escape
expect_position "$window" "$start" -16 8 "the converter window after 移动, Right, Up, Esc"

# The exchange's message box keeps its 确定 from Alt+Space: the key opens
# its own window menu, from which it moves as the converter window does.
box=$(open_number_message "$window")
start=$(window_position "$box")
menu_then_keys alt+space m Right Right Return
expect_position "$box" "$start" 16 0 "the message box after Alt+Space, 移动, Right, Right, Enter"
xdotool key Return
wait_for_no_second_window
# Answered, the box gives the focus back to the faulty box, its text
# selected, so that typing replaces it.
xdotool type --delay 30 150
click_dialog_units "$window" 110 37 21 14
expect_clipboard "150" "the resistance box typed after the message"

xdotool key Escape
expect_ended "$pid" "Esc"
[[ ! -s $errors ]] || fail "a normal start and close wrote: $(cat "$errors")"

# Enter in a box ends the program too.
"$program" &
pid=$!
window=$(wait_for_window)
xdotool windowfocus --sync "$window"
sleep 0.3
xdotool key Return
expect_ended "$pid" "Enter"

# Under a window manager: the window asks for no minimising, maximising or
# resizing and is not modal; the About box is owned by it and carries the
# icon.
"$here/../wm/with_window_manager.sh" "$here/window_manager_checks.sh" "$program"

# Without a display to use: no DISPLAY, no server, a screen the server does
# not have, an authorization we lack (xvfb-run's server asks for one). Each
# gives one line that says so, with nothing of the libraries before it, and
# status 1. Each case: DISPLAY, the authority file if not xvfb-run's, and
# the reason given.
cases=(
    "||"
    ":9999||"
    "$DISPLAY.5||: it has no screen 5"
    "$DISPLAY|/nonexistent|: Authorization required*"
)
for case in "${cases[@]}"; do
    IFS='|' read -r display authority reason <<<"$case"
    status=0
    message=$(DISPLAY=$display XAUTHORITY=${authority:-$XAUTHORITY} "$program" 2>&1 >/dev/null) || status=$?
    [[ $status -eq 1 ]] || fail "DISPLAY='$display': status $status: $message"
    [[ $message == "quelt: cannot connect to "*$reason"; quelt needs a graphical session (X11)" ]] ||
        fail "DISPLAY='$display': $message"
    [[ $(wc -l <<<"$message") -eq 1 ]] || fail "DISPLAY='$display': more than one line: $message"
done

echo "end-to-end: passed"
