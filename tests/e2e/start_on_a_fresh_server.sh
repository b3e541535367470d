#!/bin/bash
# Starts the program on an X server of its own that ends when its last
# client leaves (-terminate), as a fresh Xvfb or a display manager's server
# resets then. The program's check of the display is the server's first
# client: had it left before the toolkit connected, the server would be gone
# and the program would abort. No other client may connect, so the program
# is given seconds to fail, and has to be still running then, silent.
set -euo pipefail
program=$1
unset QT_QPA_PLATFORM XAUTHORITY
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/x11_driving.sh"

Xvfb -displayfd 3 -terminate -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
server=$!
for _ in $(seq 200); do
    [[ $(cat "$work/display") == *[0-9] ]] && break
    sleep 0.05
done
display=:$(cat "$work/display")
[[ $display == :[0-9]* ]] || fail "Xvfb did not start"

status=0
DISPLAY=$display timeout 3 "$program" 2>"$work/errors" || status=$?
[[ $status -eq 124 ]] || fail "on $display the program ended with status $status: $(cat "$work/errors")"
[[ ! -s $work/errors ]] || fail "on $display the program wrote: $(cat "$work/errors")"
echo "start on a fresh server: passed"
