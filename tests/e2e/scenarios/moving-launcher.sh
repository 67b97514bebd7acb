#!/bin/bash
# The moving launcher through the kernel, driven by plain scripted runs: it moves while a
# direction is held, at the travel time of that direction; an end stop shows once it is at a
# limit and korvanel lets go of that direction; the position it logs agrees with how long each
# command was held. Homing, calibration and aiming are tested against this launcher.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/positions.sh"

step "launcher in the middle, travel $default_travel"
start_moving_launcher launcher 50 50 "$default_travel"
wait_for_node 1941 8021 >/dev/null || exit 1
expect_position launcher 50 50 0 "$(end_stops)"

# Down takes 500 ms from the middle, Left 3050 ms; the 6 s leave room for a slow start.
step "korvanel 6000 left down: into the lower left corner"
run_korvanel 60 6000 left down
expect_status 0
expect_lines "output reports, one direction let go at each end stop" "$(report 06)
$(report 04)
$(report 00)
$(report 00)" "$(outputs launcher)"
expect_position launcher 0 0 0 "$(end_stops left down)"
# Never before the travel allows (500 and 3050 ms, less a few ms of logging); the report comes
# within its 10 ms period, and the guest's emulated CPU may be late with it.
first=$(output_time launcher 1)
down_stop=$(input_time launcher '^80') || exit 1
left_stop=$(input_time launcher '^8004') || exit 1
down_ms=$(ms_between "$first" "$down_stop")
left_ms=$(ms_between "$first" "$left_stop")
step "end stops $down_ms ms (down) and $left_ms ms (left) after Left+Down"
expect_between "the time to the down stop (ms)" "$down_ms" 495 700
expect_between "the time to the left stop (ms)" "$left_ms" 3045 3250

# Right for about a second: the position follows from when Right and the stop took effect.
step "korvanel 1000 right, from the corner"
run_korvanel 60 1000 right
expect_status 0
expect_lines "output reports after Right" "$(report 08)
$(report 00)" "$(outputs launcher | tail -n +5)"
held_ms=$(ms_between "$(output_time launcher 5)" "$(output_time launcher 6)")
moved=$(percent_of_span "$held_ms" 6300)
step "Right held $held_ms ms: $moved% of the span"
# About a second: korvanel's start-up takes some of it, its 50 ms tick may add some.
expect_between "the time Right was held (ms)" "$held_ms" 400 1150
stop_launcher launcher
# From the exit event: where the launcher ended.
expect_position launcher "$moved" 0 0.1 "$(end_stops down)"

# Broken end-stop switches: the launcher still stops at its limit, but korvanel never hears
# of it and holds Left until the deadline.
step "launcher without end stops, 5% from the left limit"
start_moving_launcher blind 5 50 "$default_travel" --no-end-stops
wait_for_node 1941 8021 >/dev/null || exit 1
run_korvanel 60 1500 left
expect_status 0
expect_lines "output reports without end stops" "$(report 04)
$(report 00)" "$(outputs blind)"
expect_position blind 0 50 0 "$(end_stops)"
[ "$(grep -c '"event":"input"' "$work/blind.log")" = 1 ] ||
    fail "the launcher without end stops changed its input report"
step "passed"
