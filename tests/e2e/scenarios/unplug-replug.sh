#!/bin/bash
# During `korvanel 9000 up` the launcher is unplugged and plugged in again: korvanel survives,
# claims it again, and the replugged launcher receives only the final stop (the command in
# force has not changed since it was last sent).
source "$(dirname "$0")/lib.sh"

start_launcher launcher --unplug-at 5000 --replug-at 6000 "${roomy[@]}"
wait_for_node 1941 8021 >/dev/null || exit 1

step "korvanel 9000 up"
start_korvanel 9000 up
wait_until 30 "korvanel to send Up" grep -q '"event":"output"' "$work/launcher.log"
wait_until 30 "the launcher to come back" test "$(grep -c '"event":"plug"' "$work/launcher.log")" = 2
wait_korvanel 60
expect_status 0
expect_lines "plugs and output reports in order" "plug
output:$(report 01)
unplug
plug
output:$(report 00)" "$(events launcher)"
step "passed"
