#!/bin/bash
# The launcher starts near its left limit during `korvanel 3000 left`: once the Left end-stop
# bit arrives, korvanel writes a stop while Left is still held; the final stop at the end.
source "$(dirname "$0")/lib.sh"

# 20 steps from the limit at 2 steps per 10 ms: the limit comes 100 ms after Left.
start_launcher launcher --pan-limits 0:1000 --tilt-limits 0:300 --start 20:150 --speed 2
wait_for_node 1941 8021 >/dev/null || exit 1

step "korvanel 3000 left"
started=$(now)
run_korvanel 60 3000 left
expect_status 0
# The end stop's input report comes before the stop it causes.
actual=$(sed -n -e 's/.*"event":"output".*"raw":"\([0-9a-f]*\)".*/output:\1/p' \
    -e 's/.*"event":"input","report":"\([0-9a-f]*\)".*/input:\1/p' "$work/launcher.log")
expect_lines "input and output reports in order" "input:0000000000000000
output:$(report 04)
input:0004000000000000
output:$(report 00)
output:$(report 00)" "$actual"

# The first stop answers the end stop (within a few ticks of Left), the second is the
# deadline's (3 s after the window was made, so at least 3 s after the start).
first=$(output_time launcher 1)
awk -v a="$first" -v b="$(output_time launcher 2)" 'BEGIN { exit !(b - a < 1.5) }' ||
    fail "the end stop was answered more than 1.5 s after Left"
awk -v s="$started" -v c="$(output_time launcher 3)" 'BEGIN { exit !(c - s >= 3.0) }' ||
    fail "the final stop came before the deadline could have passed (started at $started)"
step "passed"
