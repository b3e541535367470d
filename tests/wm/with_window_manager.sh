#!/bin/bash
# Runs a command on the current X display under openbox, with a
# configuration that binds no key and no mouse button, and returns the
# command's status.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
openbox --config-file "$here/openbox-rc.xml" >/dev/null 2>&1 &
manager=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
"$@"
status=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
exit $status
