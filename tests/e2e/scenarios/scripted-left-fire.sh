#!/bin/bash
# `korvanel 500 left fire` with the launcher present: Left+Fire goes out at the first tick,
# the stop at the first tick after the deadline, then korvanel exits with status 0.
source "$(dirname "$0")/lib.sh"

start_launcher launcher "${roomy[@]}"
wait_for_node 1941 8021 >/dev/null || exit 1

step "korvanel 500 left fire"
started=$(now)
run_korvanel 60 500 left fire
expect_status 0
expect_lines "output reports" "$(report 14)
$(report 00)" "$(outputs launcher)"
grep -q '"shots":1}' "$work/launcher.log" || fail "the launcher did not count one shot"

# The deadline is 500 ms after the window is made, which is after the start and before the
# first tick. So the stop comes at least 0.5 s after the start, and at most a tick (plus
# scheduling) past 0.5 s after the first report; how long the first tick takes to come
# varies a lot on an emulated CPU, so the bound above is wide.
first=$(output_time launcher 1)
stop=$(output_time launcher 2)
step "first report $first, stop $stop, korvanel started at $started"
awk -v s="$started" -v t="$stop" 'BEGIN { exit !(t - s >= 0.5) }' ||
    fail "the stop came before the deadline could have passed"
awk -v f="$first" -v t="$stop" 'BEGIN { exit !(t - f <= 1.5) }' ||
    fail "the stop came more than 1.5 s after the first report"
step "passed"
