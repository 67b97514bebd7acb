#!/bin/bash
# SIGTERM or SIGINT (the argument: TERM or INT) in the middle of `korvanel 60000 up`: korvanel
# stops the launcher before it goes (the last report is a stop), then ends by that signal, so
# the status is 128 + n and a shell's `&&` chain stops there.
source "$(dirname "$0")/lib.sh"

signal=${1:?usage: signals.sh TERM|INT}
start_launcher launcher "${roomy[@]}"
wait_for_node 1941 8021 >/dev/null || exit 1

step "korvanel 60000 up"
start_korvanel 60000 up
wait_until 30 "korvanel to send Up" logged 1 launcher output

step "SIG$signal"
kill -"$signal" "$korvanel_pid"
wait_korvanel 20
expect_status $((128 + $(kill -l "$signal")))
expect_lines "output reports" "$(report 01)
$(report 00)" "$(outputs launcher)"
step "passed"
