# The case window of session-bus.sh, which sources this file and whose helpers it uses: korvanel
# with its window under Xvfb serves the scenario's bus, a chain from the command line is handed
# to it, an arrow at the window stops a caller's aim and then drives, and the window closed in
# the middle of a call stops the launcher before the caller hears.

window_pid=""
# start_bus_window NAME: korvanel with its window (start_x_session) on the scenario's bus, its
# stderr in $work/window.stderr; returns once it has opened launcher NAME, owns korvanel's name
# and has the keyboard.
start_bus_window() {
    start_x_session
    step "korvanel with a window on the bus"
    QT_QPA_PLATFORM=xcb env --default-signal=INT,TERM "${window_env[@]}" "$KORVANEL" \
        2>"$work/window.stderr" &
    window_pid=$!
    helper_pids+=("$window_pid")
    wait_until 60 "the korvanel window" has_window
    wait_until 30 "the window to open launcher $1" logged 1 "$1" open
    wait_until 30 "the window to own $bus_name" name_owned
    [ "$(owner_pid)" = "$window_pid" ] || fail "$bus_name is owned by $(owner_pid), not the window ($window_pid)"
    # No window manager: the keyboard is given to the window directly.
    timeout 10 xdotool windowfocus --sync "$(window_id)" || fail "cannot focus the korvanel window"
}

# commands_after NAME TIME: the commands launcher NAME got after TIME, on one line.
commands_after() { timed_commands "$1" | awk -v s="$2" '$1 > s { print $2 }' | xargs; }
# got_after NAME TIME COMMANDS [only]: what commands_after gives begins with COMMANDS, or with
# "only" is COMMANDS.
got_after() {
    local got
    got=$(commands_after "$1" "$2")
    [ "$got" = "$3" ] || { [ "${4:-}" != only ] && [[ $got == "$3 "* ]]; }
}
# time_after NAME TIME: the time of the first output to launcher NAME after TIME.
time_after() { timed_commands "$1" | awk -v s="$2" '$1 > s { print $1; exit }'; }
# pan_at_output NAME TIME: the pan (percent) launcher NAME logged with its output at TIME.
pan_at_output() {
    awk -v t="$2" '/"event":"output"/ && index($0, "{\"t\":" t ",") == 1 {
        match($0, /"pan_percent":[0-9.]+/); print substr($0, RSTART + 14, RLENGTH - 14); exit }' \
        "$work/$1.log"
}
# expect_told_after_stop LABEL: the call of LABEL was answered no sooner than the stop at
# $stop_at (the clients' clock is the launcher logs'). The launcher stamps a report when it
# reads it from uhid, which in the emulated guest can come a few milliseconds after the write
# that the window made before it answered (seen: 1 ms), so the answer may lead by 25 ms; that
# the stop is written before the caller is told is pinned exactly by RemoteChainTest.
expect_told_after_stop() {
    awk -v a="$(answer_field "$1" 1 answered)" -v s="$stop_at" 'BEGIN { exit !(a >= s - 0.025) }' ||
        fail "the caller of $1 heard at $(answer_field "$1" 1 answered), before the stop at $stop_at"
}

case_window() {
    no_service
    start_bus
    plug desk 10 10
    start_bus_window desk

    # The list names the window as what holds the launcher, and counts it as one to drive.
    run_korvanel 60 --list >"$work/list.out"
    step "korvanel --list: $(cat "$work/list.out")"
    expect_status 0
    grep -qF "served by korvanel (process $window_pid, the window)" "$work/list.out" ||
        fail "the window's launcher is not listed as served by it"

    step "korvanel --aim 200,30 handed to the window"
    run_korvanel 60 --aim 200,30
    step "handed: $(ran)"
    expect_status 0
    [ ! -s "$work/korvanel.stderr" ] || fail "the hand-off said: $(cat "$work/korvanel.stderr")"
    expect_aimed desk 200 30
    expect_stopped_last desk
    # The window carried it out: it knows where the launcher points.
    read_properties
    { [ "$prop_known $prop_busy" = "true false" ] && near "$prop_pan" 200 4 && near "$prop_tilt" 30 1; } ||
        fail "the window does not know the aim it was handed: $props"

    step "AimAt(20, 5), and Right pressed at the window in the middle"
    local count pressed
    count=$(sent_count desk)
    start_call desk-key AimAt dd '[20, 5]'
    wait_until 30 "the aim to move the launcher" moves_after desk "$count"
    # Pressed with a second of the aim to go, held a short while with nothing in between that
    # the guest's slow shell could stretch: the launcher has room to the right for twice as long.
    sleep 0.6
    local released
    pressed=$(now)
    xdotool keydown Right
    sleep 0.4 # the hold itself
    released=$(now)
    xdotool keyup Right
    wait_call desk-key 30
    expect_answer desk-key 1 Stopped
    expect_lines "Stopped's message" "the action was stopped at korvanel's window" \
        "$(answer_message desk-key 1)"
    expect_stop_within desk "$pressed" "Right pressed at the window" 250
    expect_told_after_stop desk-key
    local desk_stop=$stop_at drove_at
    # Then the key drives, at the next tick, until it is let go.
    wait_until 10 "the stop once Right is let go" got_after desk "$desk_stop" "08 00" only
    drove_at=$(time_after desk "$desk_stop")
    step "Right went out $(ms_between "$desk_stop" "$drove_at") ms after the stop"
    expect_between "ms from the stop to Right" "$(ms_between "$desk_stop" "$drove_at")" 0 250
    expect_stop_within desk "$released" "Right let go" 250
    local from to
    from=$(pan_at_output desk "$desk_stop")
    to=$(pan_at_output desk "$stop_at")
    step "Right took the launcher from pan $from% to $to%"
    # Let go short of the right stop: the stop after it is the key's.
    expect_between "pan gained while Right was held (%)" \
        "$(awk -v a="$from" -v b="$to" 'BEGIN { print b - a }')" 5 100
    expect_between "pan where Right was let go (%)" "$to" 0 99
    expect_still desk

    step "AimAt(250, 40), and the window closed in the middle"
    local closed status
    count=$(sent_count desk)
    start_call closing AimAt dd '[250, 40]'
    wait_until 30 "the aim to move the launcher" moves_after desk "$count"
    sleep 0.3
    closed=$(now)
    kill -TERM "$window_pid"
    wait_until 30 "the window to end" process_ended "$window_pid"
    wait "$window_pid"
    status=$?
    window_pid=""
    [ "$status" = 143 ] || fail "the window ended with status $status after SIGTERM, expected 143"
    wait_call closing 30
    expect_answer closing 1 Stopped
    expect_lines "Stopped's message" "the action was stopped: korvanel is ending" \
        "$(answer_message closing 1)"
    expect_stop_within desk "$closed" "SIGTERM to the window" 250
    expect_told_after_stop closing
    expect_stopped_last desk
    [ -z "$(commands_after desk "$stop_at" | tr -d '0 ')" ] ||
        fail "after the stop the launcher got: $(commands_after desk "$stop_at")"
    wait_until 10 "$bus_name to be free" name_free
    expect_still desk
    stop_launcher desk
}

case_window_stop_refused() {
    no_service
    start_bus
    plug stalling 20 20
    window_env=("${failing_env[@]}")
    start_bus_window stalling
    window_env=()
    handed_fire_stop_refused stalling
    kill -TERM "$window_pid"
    wait_until 30 "the window to end" process_ended "$window_pid"
    window_pid=""
    stop_launcher stalling
}
