#!/bin/bash
# `korvanel 500 left fire` with the launcher present: Left+Fire goes out at the first tick,
# the stop at the first tick after the deadline, then korvanel exits with status 0.
source "$(dirname "$0")/lib.sh"

start_launcher launcher "${roomy[@]}"
wait_for_node 1941 8021 >/dev/null || exit 1

step "korvanel 500 left fire"
run_korvanel 60 500 left fire
expect_status 0
expect_lines "output reports" "$(report 14)
$(report 00)" "$(outputs launcher)"

# Between the two: the deadline less the time to the first tick, plus at most one tick.
# Wide bounds: this runs on an emulated CPU on a shared machine.
gap=$(awk -v a="$(output_time launcher 1)" -v b="$(output_time launcher 2)" 'BEGIN { print b - a }')
step "stop came ${gap}s after the first report"
awk -v g="$gap" 'BEGIN { exit !(g >= 0.25 && g <= 1.5) }' ||
    fail "the stop came ${gap}s after the first report, expected about 0.5s"
grep -q '"shots":1}' "$work/launcher.log" || fail "the launcher did not count one shot"
step "passed"
