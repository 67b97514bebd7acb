#!/bin/bash
# The X server goes away under korvanel's window: during an interactive run with Left held,
# then during `korvanel 60000 left fire`. Each time the program ends with status 1 and the
# launcher's last report is a stop. Then, with standard error closed, `korvanel 2000 up` under
# X still ends on time and stops the launcher.
source "$(dirname "$0")/lib.sh"

# start_x DISPLAY: a fresh Xvfb there; its pid in x_pid.
start_x() {
    export DISPLAY=$1
    Xvfb "$DISPLAY" -nolisten tcp -noreset >"$work/xvfb${DISPLAY#:}.log" 2>&1 &
    x_pid=$!
    helper_pids+=("$x_pid")
    wait_until 30 "Xvfb on $DISPLAY to accept clients" x_up
}

# only_stops_after COUNT: the launcher "launcher" got stops only after its first COUNT
# reports, and at least one.
only_stops_after() {
    local after
    after=$(outputs launcher | tail -n +"$(($1 + 1))")
    [ -n "$after" ] || fail "no stop after report $1"
    grep -v -x "$(report 00)" <<<"$after" && fail "a report other than a stop after report $1"
    return 0
}

start_launcher launcher "${roomy[@]}"
wait_for_node 1941 8021 >/dev/null || exit 1

step "interactive run, Left held"
start_window_session
x_pid=${helper_pids[-1]} # the session's Xvfb
xdotool keydown Left
wait_outputs 1
step "kill the X server"
kill -KILL "$x_pid"
wait_korvanel 30
expect_status 1
grep -q "X11 connection broke" "$work/korvanel.stderr" || fail "no word of the lost display"
expect_lines "first report" "$(report 04)" "$(outputs launcher | head -n1)"
only_stops_after 1
sent=$(outputs launcher | wc -l)

step "korvanel 60000 left fire with a window"
start_x :8
QT_QPA_PLATFORM=xcb start_korvanel 60000 left fire
wait_outputs $((sent + 1))
expect_lines "scripted report" "$(report 14)" "$(outputs launcher | sed -n "$((sent + 1))p")"
step "kill the X server"
kill -KILL "$x_pid"
wait_korvanel 30
expect_status 1
only_stops_after $((sent + 1))
sent=$(outputs launcher | wc -l)

step "korvanel 2000 up with a window and standard error closed"
start_x :9
started=$SECONDS
QT_QPA_PLATFORM=xcb timeout -s KILL 60 "$KORVANEL" 2000 up 2>&-
korvanel_status=$?
took=$((SECONDS - started))
[ $korvanel_status -ne 137 ] || fail "korvanel 2000 up 2>&- did not end within 60 s"
expect_status 0
# Start-up in the emulated guest takes seconds; a hang would run into the limit above.
[ $took -le 30 ] || fail "korvanel 2000 up 2>&- took ${took}s"
expect_lines "reports with standard error closed" "$(report 01)
$(report 00)" "$(outputs launcher | tail -n +"$((sent + 1))")"
step "passed"
