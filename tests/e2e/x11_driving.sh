# Helpers of the end-to-end tests: finding the converter window, clicking
# its controls by their template rectangles, reading the clipboard back and
# waiting for the program to end, all through the X server.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

wait_for_window() {
    local window=""
    for _ in $(seq 200); do
        window=$(xdotool search --onlyvisible --name '^quelt$' 2>/dev/null | head -1 || true)
        [[ -n "$window" ]] && break
        sleep 0.05
    done
    [[ -n "$window" ]] || fail "no window named quelt appeared"
    echo "$window"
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
