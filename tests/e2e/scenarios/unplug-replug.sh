#!/bin/bash
# During `korvanel 15000 up` the launcher is unplugged and plugged in again: korvanel survives,
# claims it again, and the replugged launcher receives only the final stop (the command in
# force has not changed since it was last sent).
source "$(dirname "$0")/lib.sh"

start_launcher launcher "${roomy[@]}"
node=$(wait_for_node 1941 8021) || exit 1

step "korvanel 15000 up"
start_korvanel 15000 up
wait_until 30 "korvanel to send Up" logged 1 launcher output

step "unplug"
kill -USR1 "${launcher_pid[launcher]}"
wait_until 10 "the launcher to go" logged 1 launcher unplug
wait_until 10 "$node to go" eval '! has_hidraw_node 1941 8021'

step "plug in again"
kill -USR1 "${launcher_pid[launcher]}"
wait_for_node 1941 8021 >/dev/null || exit 1
wait_korvanel 60
expect_status 0
expect_lines "plugs and output reports in order" "plug
output:$(report 01)
unplug
plug
output:$(report 00)" "$(events launcher)"
step "passed"
