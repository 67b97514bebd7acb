#!/usr/bin/env bash
# The argument-error box of the timed form on a real X server: it appears with title "Error",
# no main window appears, standard error says the box's text and names the argument refused,
# and Esc or Enter dismisses it with exit code 10. Run under xvfb-run.
set -euo pipefail
korvanel=$1

fail() { echo "FAIL: $*" >&2; exit 1; }

words="korvanel: Only the following commands are accepted: left right up down fire slow"
duration="korvanel: First parameter (duraction in milliseconds) needs to be numeric!"
# KEY|ARGUMENTS|FIRST LINE|SECOND LINE
while IFS='|' read -r key args first second; do
    stderr=$(mktemp)
    # shellcheck disable=SC2086 # the arguments are split on purpose
    "$korvanel" $args 2>"$stderr" &
    pid=$!
    box=$(timeout 20 xdotool search --sync --name '^Error$' | head -n 1) || fail "no error box ($args)"
    if xdotool search --onlyvisible --name '^korvanel$' >/dev/null 2>&1; then
        fail "the main window exists beside the error box"
    fi
    xdotool windowfocus --sync "$box"
    xdotool key "$key"
    rc=0
    timeout 20 tail --pid="$pid" -f /dev/null || fail "$key did not dismiss the box"
    wait "$pid" || rc=$?
    [[ $rc -eq 10 ]] || fail "exit code $rc after $key, expected 10"
    # Qt may add a warning of its own about the environment after them.
    expected=$(printf '%s\n%s' "$first" "$second")
    [[ $(head -n 2 "$stderr") == "$expected" ]] ||
        fail "$args: standard error does not start with the two lines:
$(cat "$stderr")"
    rm -f "$stderr"
    echo "ok: $args: $key dismisses the box, exit 10"
done <<EOF_CASES
Escape|3000 up jump|$words|korvanel: "jump" is not a command word
Return|2000 lft|$words|korvanel: "lft" is not a command word; did you mean left?
Escape|abc|$duration|korvanel: "abc" is no duration in milliseconds
EOF_CASES
