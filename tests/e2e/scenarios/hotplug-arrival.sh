#!/bin/bash
# The launcher is plugged in after `korvanel 15000 up` has started and ticked: korvanel claims
# it on the hot-plug event. The command in force is not repeated to it, so it receives
# exactly the final stop. The run is long because a loaded emulated CPU may take seconds
# between korvanel's start-up, our noticing it, and udev announcing the launcher.
source "$(dirname "$0")/lib.sh"

step "korvanel 15000 up, no launcher"
start_korvanel 15000 up
wait_until 30 "korvanel to watch for hot-plug" listens_for_uevents "$korvanel_pid"

step "plug the launcher in three seconds later"
start_launcher launcher --plug-at 3000 "${roomy[@]}"
wait_for_node 1941 8021 >/dev/null || exit 1
wait_korvanel 60
expect_status 0
expect_lines "output reports" "$(report 00)" "$(outputs launcher)"
step "passed"
