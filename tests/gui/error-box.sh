#!/usr/bin/env bash
# The argument-error box on a real X server: it appears with title "Error", no main window
# appears, and Esc or Enter dismisses it with exit code 10. Run under xvfb-run.
set -euo pipefail
korvanel=$1

fail() { echo "FAIL: $*" >&2; exit 1; }

for key in Escape Return; do
    stderr=$(mktemp)
    "$korvanel" 3000 up jump 2>"$stderr" &
    pid=$!
    box=$(timeout 20 xdotool search --sync --name '^Error$' | head -n 1) || fail "no error box ($key)"
    if xdotool search --onlyvisible --name '^korvanel$' >/dev/null 2>&1; then
        fail "the main window exists beside the error box"
    fi
    grep -qx "Only the following commands are accepted: left right up down fire slow" "$stderr" \
        || fail "stderr lacks the message: $(cat "$stderr")"
    xdotool windowfocus --sync "$box"
    xdotool key "$key"
    rc=0
    timeout 20 tail --pid="$pid" -f /dev/null || fail "$key did not dismiss the box"
    wait "$pid" || rc=$?
    [[ $rc -eq 10 ]] || fail "exit code $rc after $key, expected 10"
    rm -f "$stderr"
    echo "ok: $key dismisses the box, exit 10"
done
