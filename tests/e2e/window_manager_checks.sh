#!/bin/bash
# Run under a window manager (with_window_manager.sh): what the converter
# window, the About box and the exchange's message box tell it.
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/x11_driving.sh"

"$program" &
pid=$!
window=$(wait_for_window)
sleep 0.5
state=$(xprop -id "$window" _NET_WM_STATE)
[[ $state != *_NET_WM_STATE_MODAL* ]] || fail "the converter window says it is modal: $state"
[[ -z "$(xprop -id "$window" WM_TRANSIENT_FOR | grep 'window id')" ]] || fail "the converter window has an owner"
motif=$(xprop -id "$window" _MOTIF_WM_HINTS)
# Functions: move and close, and resize, which the fixed size undoes; no
# minimise (8) or maximise (16). Decorations: border, title and menu only.
[[ $motif == *"= 0x3, 0x26, 0x1e, 0x0, 0x0" ]] || fail "the Motif hints say: $motif"
actions=$(wait_for_allowed_actions "$window")
for refused in MAXIMIZE_HORZ MAXIMIZE_VERT _NET_WM_ACTION_RESIZE; do
    [[ $actions != *$refused* ]] || fail "the window manager allows $refused: $actions"
done
[[ $actions == *_NET_WM_ACTION_CLOSE* ]] || fail "the window manager does not allow closing: $actions"

xdotool mousemove --window "$window" 5 5 click 3
sleep 0.3
xdotool key --delay 50 Up Return
about=$(wait_for_window "关于 quelt")
owner=$(xprop -id "$about" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
[[ $((owner)) -eq $((window)) ]] || fail "the About box is owned by $owner, not by the converter window $window"
# Read whole: grep -q would end the pipe early, and xprop's broken pipe
# would fail the check.
[[ $(xprop -id "$about" _NET_WM_ICON) == *"Icon (96 x 96)"* ]] || fail "the About box carries no application icon"
about_actions=$(wait_for_allowed_actions "$about")
[[ $about_actions != *MAXIMIZE* ]] || fail "the window manager allows maximising the About box: $about_actions"
xdotool key --delay 50 Return
wait_for_no_window "关于 quelt"

# The exchange's message box is owned by the window and carries the icon too.
xdotool windowactivate --sync "$window" 2>/dev/null || true
box=$(open_number_message "$window")
owner=$(xprop -id "$box" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
[[ $((owner)) -eq $((window)) ]] || fail "the message box is owned by $owner, not by the converter window $window"
[[ $(xprop -id "$box" _NET_WM_ICON) == *"Icon (96 x 96)"* ]] || fail "the message box carries no application icon"
xdotool key --delay 50 Return
wait_for_no_second_window

xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key Escape
expect_ended "$pid" "Esc under a window manager"
echo "window manager checks: passed ($actions)"
