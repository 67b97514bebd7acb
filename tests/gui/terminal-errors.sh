#!/usr/bin/env bash
# Every refusal of the command line but the timed form's two, with a real X server: it ends
# within a second with exit code 10 and its line on standard error, and never shows a box or
# any window: none exists afterwards, and the same run with a display that does not exist
# gives the same answer, so nothing ever tried to reach a display. Run under xvfb-run.
set -euo pipefail
korvanel=$1

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/deps.sh --test installs it)"
xdotool getdisplaygeometry >/dev/null || fail "no X server at DISPLAY=${DISPLAY:-}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
actions="--home --calibrate --aim PAN,TILT --aim NAME --fire [N] --targets"

# ARGUMENTS|THE LINE ON STANDARD ERROR
while IFS='|' read -r args line; do
    start=$(date +%s%N)
    rc=0
    # A box would hold it until the timeout.
    # shellcheck disable=SC2086 # the arguments are split on purpose
    QT_QPA_PLATFORM=xcb timeout 10 "$korvanel" $args >"$work/out" 2>"$work/err" || rc=$?
    elapsed=$((($(date +%s%N) - start) / 1000000))
    [[ $rc -eq 10 ]] || fail "$args: exit $rc, expected 10"
    ((elapsed < 1000)) || fail "$args: took $elapsed ms"
    [[ $(cat "$work/err") == "$line" ]] || fail "$args: standard error: $(cat "$work/err")"
    [[ ! -s $work/out ]] || fail "$args: standard output: $(cat "$work/out")"
    if xdotool search --name '^(Error|korvanel)$' >/dev/null 2>&1; then
        fail "$args: a window exists"
    fi
    rc=0
    # shellcheck disable=SC2086
    DISPLAY=:9999 "$korvanel" $args >/dev/null 2>"$work/nodisplay.err" || rc=$?
    [[ $rc -eq 10 ]] || fail "$args: exit $rc with no display"
    cmp -s "$work/err" "$work/nodisplay.err" || fail "$args: other lines with no display"
    echo "ok: $args ($elapsed ms)"
done <<EOF_CASES
--aim 10,10 --frie|korvanel: '--frie': not an action; did you mean --fire? (the actions are $actions)
--lsit|korvanel: unknown option "--lsit"; did you mean --list? (korvanel --help lists them)
-v|korvanel: unknown option "-v"; did you mean -V? (korvanel --help lists them)
-h2|korvanel: unknown option "-h2"; did you mean -h? (korvanel --help lists them)
--fire 0|korvanel: --fire '0': the number of shots is a whole number from 1 to 99
--debug 2000 left|korvanel: --debug goes first, before the actions, --service or --watch, not before '2000'
EOF_CASES
