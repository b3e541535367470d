#!/bin/bash
# Runs a command on the current X display under openbox, with a
# configuration that binds no key and no mouse button, and returns the
# command's status.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
openbox --config-file "$here/openbox-rc.xml" >/dev/null 2>&1 &
manager=$!
# On a busy machine openbox can take seconds to start; without it the
# command would run unmanaged and its checks would fail for another reason.
managed=0
for _ in $(seq 600); do
    if [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *'window id'* ]]; then
        managed=1
        break
    fi
    sleep 0.05
done
if [[ $managed != 1 ]]; then
    echo "FAIL: openbox did not start on $DISPLAY within 30 seconds" >&2
    kill "$manager" 2>/dev/null
    exit 1
fi
"$@"
status=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
exit $status
