#!/bin/bash
# Runs a command on the current X display under openbox, with a
# configuration that binds no key and no mouse button, and returns the
# command's status.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# A server that resets when its last client leaves (as xvfb-run's does)
# drops a client that connects during the reset. So a client that only
# watches the root window holds the server from the start, and it and
# openbox are started again if one ended at once. On a busy machine openbox
# can also take seconds to start; without it the command would run
# unmanaged, and its checks would fail for another reason.
start_holder() {
    xprop -root -spy >/dev/null 2>&1 &
    holder=$!
}
start_manager() {
    openbox --config-file "$here/openbox-rc.xml" >/dev/null 2>&1 &
    manager=$!
}
start_holder
start_manager
managed=0
for _ in $(seq 600); do
    if [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *'window id'* ]]; then
        managed=1
        break
    fi
    kill -0 "$holder" 2>/dev/null || start_holder
    kill -0 "$manager" 2>/dev/null || start_manager
    sleep 0.05
done
if [[ $managed != 1 ]]; then
    echo "FAIL: openbox did not start on $DISPLAY within 30 seconds" >&2
    kill "$manager" "$holder" 2>/dev/null
    exit 1
fi
"$@"
status=$?
kill "$manager" "$holder" 2>/dev/null
wait "$manager" "$holder" 2>/dev/null
exit $status
