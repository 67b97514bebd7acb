#!/bin/bash
# korvanel with a window under Xvfb, keys from xdotool: Up held (auto-repeating fast) gives one
# Up report, releasing it a stop; Ctrl+Left gives slow Left (0x07) and releasing a stop.
source "$(dirname "$0")/lib.sh"

start_launcher launcher "${roomy[@]}"
wait_for_node 1941 8021 >/dev/null || exit 1

start_window_session

step "hold Up for a second: some fifty key repeats"
xdotool keydown Up
wait_outputs 1
sleep 1 # the hold itself, not a wait for something
xdotool keyup Up
wait_outputs 2

step "Ctrl+Left"
xdotool keydown Control_L keydown Left
wait_outputs 3
xdotool keyup Left keyup Control_L
wait_outputs 4

expect_lines "output reports" "$(report 01)
$(report 00)
$(report 07)
$(report 00)" "$(outputs launcher)"

step "SIGTERM"
kill -TERM "$korvanel_pid"
wait_korvanel 20
expect_status 143
# A stop on the way out changes nothing: the launcher is stopped already.
outputs launcher | tail -n +5 | grep -v "^$(report 00)$" && fail "korvanel sent a non-stop report on exit"
step "passed"
