#!/bin/bash
# Stops that cannot be written at first, made so by the korvanel-failwrite shim: while the file
# $fail_writes exists, every write to a hidraw node fails with EIO. Cases (arguments: some of
# them, default all):
# - stop_retried: in the window, Left held, then released while writes fail for a while: once
#   they work again the stop goes out within half a second (it is tried at each tick); meanwhile
#   the terminal says the launcher may still be moving and the light is red saying so, and
#   lime again once a write has gone out;
# - final_stop_failed: `korvanel 2000 left` whose deadline's stop cannot be written: korvanel
#   says so and exits with status 14.
#
# Environment beyond lib.sh's: FAILWRITE (the shim, korvanel-failwrite.so).
source "$(dirname "$0")/lib.sh"

[ -f "${FAILWRITE:-}" ] || fail "FAILWRITE does not name the shim, korvanel-failwrite.so"
fail_writes=$work/fail-writes
# with_shim COMMAND...: COMMAND, and korvanel started by it, with the shim and the file that
# turns it on. A sanitizer runtime would want to be loaded first.
with_shim() {
    LD_PRELOAD=$FAILWRITE KORVANEL_FAIL_WRITES=$fail_writes \
        ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 "$@"
}
writes_fail() { : >"$fail_writes"; }
writes_work() { rm -f "$fail_writes"; }

# The light's changes as its debug category states them, in order, and the terminal's other
# lines; a terminal ends its lines with \r\n.
terminal_lines() { tr -d '\r' <"$work/terminal.log"; }
light_lines() { terminal_lines | grep '^korvanel.light: '; }
# says_ready: the light's latest change is to lime, ready, naming the launcher's node.
says_ready() {
    [[ $(light_lines | tail -n 1) =~ ^korvanel.light:\ lime\ Launcher:\ ready\ --\ .*$node([^0-9]|$) ]]
}
says_may_be_moving() {
    terminal_lines | grep -v '^korvanel.light: ' | grep -q 'it may still be moving'
}
# gt A B: A > B, as decimal numbers.
gt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

case_stop_retried() {
    start_x_session
    step "korvanel with a window, its standard error a terminal"
    # script(1) gives korvanel a terminal, as a user's shell would; the light states its changes.
    with_shim env QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="korvanel.light.debug=true" \
        script -qefc "exec env --default-signal=INT,TERM $KORVANEL" "$work/terminal.log" \
        </dev/null >/dev/null 2>&1 &
    helper_pids+=($!)
    wait_until 60 "the korvanel window" has_window
    wait_until 30 "korvanel to claim the launcher" logged 1 launcher open
    korvanel_pid=$(xdotool getwindowpid "$(window_id)") || fail "no process for the korvanel window"
    timeout 10 xdotool windowfocus --sync "$(window_id)" || fail "cannot focus the korvanel window"
    wait_until 30 "the light to turn lime" says_ready

    step "Left held"
    xdotool keydown Left
    wait_outputs 1
    step "writes fail; Left released"
    writes_fail
    xdotool keyup Left
    local released
    released=$(now)
    wait_or_note 10 "the terminal to say the launcher may still be moving" says_may_be_moving
    wait_or_note 10 "the light to turn red saying the launcher may still be moving" \
        eval 'light_lines | tail -n 1 | grep -q "^korvanel.light: red .*may still be moving"'
    # Failing for 0.6 s at least, the time the line and the light took included.
    sleep "$(awk -v r="$released" -v n="$(now)" 'BEGIN { s = r + 0.6 - n; print (s > 0 ? s : 0) }')"
    [ "$(outputs launcher | wc -l)" = 1 ] || fail "a report went out while writes failed: the shim is not at work"

    step "writes work again"
    writes_work
    local working stopped
    working=$(now)
    if wait_or_note 5 "the stop once writes work again" logged 2 launcher output; then
        stopped=$(output_time launcher 2)
        gt "$stopped" "$(awk -v t="$working" 'BEGIN { print t + 0.5 }')" &&
            problem "the stop went out $(awk -v a="$working" -v b="$stopped" 'BEGIN { print b - a }')s after writes worked again"
        [[ $(outputs launcher | sed 's/^00\(..\).*/\1/' | paste -sd' ') =~ ^04(\ 00)+$ ]] ||
            problem "the launcher got '$(outputs launcher | paste -sd' ')'"
    fi
    wait_or_note 10 "the light to turn lime again" says_ready

    kill -TERM "$korvanel_pid"
    wait_until 20 "korvanel to end" process_ended "$korvanel_pid"
    korvanel_pid=""
}

case_final_stop_failed() {
    local sent
    sent=$(outputs launcher | wc -l)
    step "korvanel 2000 left, its stop at the deadline failing"
    with_shim start_korvanel 2000 left
    wait_outputs $((sent + 1))
    # Nothing else goes out before the deadline's stop.
    writes_fail
    wait_korvanel 30
    writes_work
    [ "$(outputs launcher | wc -l)" = $((sent + 1)) ] ||
        fail "a report went out while writes failed: the shim is not at work"
    grep -qxF "korvanel: could not write the stop to the launcher at $node: it may still be moving" \
        "$work/korvanel.stderr" || fail "korvanel does not say that the stop did not go out"
    expect_status 14
}

cases=(stop_retried final_stop_failed)

start_launcher launcher "${roomy[@]}"
node=$(wait_for_node 1941 8021) || exit 1
run_cases "$@"
