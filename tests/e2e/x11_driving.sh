# Helpers of the end-to-end tests: finding the converter window, clicking
# its controls by their template rectangles, reading the clipboard back and
# waiting for the program to end, all through the X server.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Waits, up to thirty seconds (a sanitized build on a busy machine starts
# slowly), for a shown window of that name (quelt unless given), other than
# the window given after the name if any, and prints its id.
wait_for_window() {
    local name=${1:-quelt} known=${2:-none} window=""
    for _ in $(seq 600); do
        window=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | grep -vx "$known" | head -1 || true)
        [[ -n "$window" ]] && break
        sleep 0.05
    done
    [[ -n "$window" ]] || fail "no${2:+ other} window named $name appeared"
    echo "$window"
}

# Makes the window the active one and lets it settle.
activate_window() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    sleep 0.3
}

# Types what is no number into the converter window's resistance box and
# presses 电阻->温度; prints the id of the message box that it brings.
open_number_message() {
    local window=$1
    click_dialog_units "$window" 52 37 40 14
    xdotool key --delay 30 ctrl+a
    xdotool type --delay 30 abc
    click_dialog_units "$window" 138 36 50 17  # 电阻->温度
    wait_for_window quelt "$window"
}

# Waits, up to ten seconds, until the window manager has said what it
# allows on the window, and prints that.
wait_for_allowed_actions() {
    local window=$1 actions=""
    for _ in $(seq 200); do
        actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS 2>/dev/null || true)
        [[ $actions == *_NET_WM_ACTION_* ]] && break
        sleep 0.05
    done
    echo "$actions"
}

# Waits, up to five seconds, until no window of that name is shown.
wait_for_no_window() {
    local name=$1
    for _ in $(seq 100); do
        [[ -z "$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null || true)" ]] && return 0
        sleep 0.05
    done
    fail "a window named $name is still shown"
}

# Waits, up to five seconds, until at most one window named quelt is shown.
wait_for_no_second_window() {
    for _ in $(seq 100); do
        [[ -z "$(xdotool search --onlyvisible --name '^quelt$' 2>/dev/null | sed -n 2p || true)" ]] && return 0
        sleep 0.05
    done
    fail "a second window named quelt is still shown"
}

# A window's position on the screen, as "x y".
window_position() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y"
}

# Waits, up to five seconds, for the window to stand moved by (dx, dy) from
# the position given.
expect_position() {
    local window=$1 start=$2 dx=$3 dy=$4 what=$5
    local expected="$((${start% *} + dx)) $((${start#* } + dy))"
    for _ in $(seq 100); do
        [[ "$(window_position "$window")" == "$expected" ]] && return 0
        sleep 0.05
    done
    fail "$what stands at $(window_position "$window"), not at $expected"
}

# Clicks the middle of a template rectangle given in dialog units; the window
# is the template's 209 x 97 units scaled to pixels.
click_dialog_units() {
    local window=$1 x=$2 y=$3 width=$4 height=$5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local pixel_x=$(((2 * x + width) * WIDTH / 418))
    local pixel_y=$(((2 * y + height) * HEIGHT / 194))
    xdotool mousemove --window "$window" "$pixel_x" "$pixel_y" click 1
    sleep 0.2
}

clipboard() {
    xclip -o -selection clipboard 2>/dev/null || true
}

# Waits, up to five seconds, for the clipboard to read exactly the text.
expect_clipboard() {
    local expected=$1 what=$2
    for _ in $(seq 100); do
        [[ "$(clipboard)" == "$expected" ]] && return 0
        sleep 0.05
    done
    fail "$what gave '$(clipboard)', not '$expected'"
}

expect_ended() {
    local pid=$1 what=$2
    local status=0
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$pid" 2>/dev/null && fail "$what: the process is still running"
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || fail "$what: exit status $status"
    [[ -z "$(xdotool search --name '^quelt$' 2>/dev/null || true)" ]] || fail "$what: a window is left"
}

# Both conversions and both copy buttons, by mouse and by keyboard, starting
# from the window as it opens: the resistance box has the focus with its
# text selected, so typing replaces it.
convert_and_copy_both_ways() {
    local window=$1
    xdotool type --delay 30 150
    click_dialog_units "$window" 138 36 50 17  # 电阻->温度
    click_dialog_units "$window" 109 61 22 14  # 复制 beside the temperature box
    expect_clipboard "130.47" "the temperature copy"
    click_dialog_units "$window" 110 37 21 14  # 复制 beside the resistance box
    expect_clipboard "150" "the resistance copy"

    # The other direction, by keyboard from the temperature box: type, then
    # Tab past 电阻->温度 to 温度->电阻 and press it with the space bar.
    click_dialog_units "$window" 52 62 40 14
    xdotool key --delay 30 ctrl+a
    xdotool type --delay 30 25
    xdotool key --delay 30 Tab Tab space
    click_dialog_units "$window" 110 37 21 14
    expect_clipboard "109.73" "the resistance after 温度->电阻"
}
