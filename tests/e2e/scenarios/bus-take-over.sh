# The cases of session-bus.sh (which sources this file, and whose helpers it uses) in which the
# desk takes the launcher from korvanel --service and gives it back:
# - take_over: the window, started while an idle service holds the launcher, owns the name
#   within a second of appearing, with no line of a launcher in use, and an arrow at it moves
#   the launcher; the service keeps no descriptor of the node open; once the window has closed
#   the service owns the name again within 2 s, and AimAt moves the launcher;
# - take_over_running: the same while another connection's long chain runs at the service: that
#   caller hears Stopped, "the action was stopped at korvanel's window", after the stop, which
#   went out before the service let the launcher go and before anything else;
# - timed_turn: `korvanel 1500 left` while an idle service holds the launcher ends with 0, Left
#   held some 1.5 s, then the stop, and the service serves again, its first write a stop; a
#   chain handed to the service while a timed run has the launcher waits its turn, then aims; while another caller's aim
#   runs there it says once that it waits, then runs once that aim has ended; with the window
#   open it finds the launcher in use (12);
# - timed_signals: a timed run ended by SIGTERM (143, its own stop) or killed with SIGKILL (the
#   service's stop within 2 s) gives the launcher back; one told SIGINT while it waits its turn
#   ends with 130 and sends nothing;
# - window_after_timed: the window started while a timed run has the service's launcher says
#   who holds it, drives it within 2 s of that run's end, and the service takes it back after
#   the window.

owned_by() { [ "$(owner_pid)" = "$1" ]; }
# event_time NAME EVENT N: the time of launcher NAME's Nth EVENT (open, close...).
event_time() {
    awk -v e="\"event\":\"$2\"" -v n="$3" 'index($0, e) && ++seen == n {
        sub(/^\{"t":/, ""); sub(/,.*/, ""); print; exit }' "$work/$1.log"
}
event_count() { grep -c "\"event\":\"$2\"" "$work/$1.log"; }
# holds_node PID NODE: process PID has NODE open.
holds_node() {
    local fd
    for fd in /proc/"$1"/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" != "$2" ] || return 0
    done
    return 1
}
# serves_again NAME: the service owns the name again and has launcher NAME open.
serves_again() { owned_by "$service_pid" && holds_node "$service_pid" "$node"; }

# start_desk_window NAME: korvanel with its window while the service holds launcher NAME;
# returns once the window has opened it and has the keyboard. Sets window_pid, window_started,
# window_shown and window_owned (when it was seen to own the name).
start_desk_window() {
    start_x_session
    local opens
    opens=$(event_count "$1" open)
    step "korvanel with a window, while the service holds launcher $1"
    window_started=$(now)
    QT_QPA_PLATFORM=xcb env --default-signal=INT,TERM "$KORVANEL" 2>"$work/window.stderr" &
    window_pid=$!
    helper_pids+=("$window_pid")
    wait_until 60 "the korvanel window" has_window
    window_shown=$(now)
    wait_until 10 "the window to own $bus_name" owned_by "$window_pid"
    window_owned=$(now)
    step "the window owned the name $(ms_between "$window_shown" "$window_owned") ms after it was seen"
    expect_between "ms from the window to its owning the name" \
        "$(ms_between "$window_shown" "$window_owned")" -1000 1000
    wait_until 30 "the window to open launcher $1" logged $((opens + 1)) "$1" open
    timeout 10 xdotool windowfocus --sync "$(window_id)" || fail "cannot focus the korvanel window"
}

# close_desk_window NAME [said]: SIGTERM to the window; then the service must own the name and
# hold launcher NAME within 2 s, send it a stop first, and AimAt(60, 15) there moves it. The window has said nothing,
# unless "said" is given.
close_desk_window() {
    local ended status opens
    opens=$(event_count "$1" open)
    kill -TERM "$window_pid"
    wait_until 30 "the window to end" process_ended "$window_pid"
    wait "$window_pid"
    status=$?
    ended=$(now)
    window_pid=""
    [ "$status" = 143 ] || fail "the window ended with status $status after SIGTERM, expected 143"
    wait_until 10 "the service to take the name and launcher $1 back" serves_again
    step "the service served again $(ms_between "$ended" "$(now)") ms after the window ended"
    expect_between "ms from the window's end to the service's serving" \
        "$(ms_between "$ended" "$(now)")" 0 2000
    # The service's first write, once it has opened the launcher again, is a stop.
    wait_until 5 "the service to open launcher $1" logged $((opens + 1)) "$1" open
    local opened
    opened=$(event_time "$1" open $((opens + 1)))
    wait_until 5 "the service's stop to launcher $1" has_stop_after "$1" "$opened"
    got_after "$1" "$opened" 00 || fail "the service first sent: $(commands_after "$1" "$opened")"
    [ "${2:-}" = said ] || [ ! -s "$work/window.stderr" ] ||
        fail "the window said: $(cat "$work/window.stderr")"
    local count
    count=$(sent_count "$1")
    bus_calls back 60 AimAt dd '[60, 15]'
    expect_answer back 1 "reply []"
    moves_after "$1" "$count" || fail "AimAt after the window did not move the launcher"
    expect_aimed "$1" 60 15
    expect_stopped_last "$1"
}

# lets_go_for_the_window NAME: the service keeps no descriptor of launcher NAME's node open, and
# the launcher was closed by the service before the window opened it.
lets_go_for_the_window() {
    ! holds_node "$service_pid" "$node" || fail "the service still holds $node: $(ls -l /proc/"$service_pid"/fd)"
    local opens closed opened
    opens=$(event_count "$1" open)
    closed=$(event_time "$1" close "$(event_count "$1" close)")
    opened=$(event_time "$1" open "$opens")
    awk -v c="$closed" -v o="$opened" 'BEGIN { exit !(c != "" && c <= o) }' ||
        fail "launcher $1 was not closed ($closed) before the window opened it ($opened)"
}

# right_moves NAME: Right pressed at the window drives launcher NAME right, then stops.
right_moves() {
    local count pressed
    count=$(sent_count "$1")
    pressed=$(now)
    xdotool keydown Right
    sleep 0.3
    xdotool keyup Right
    wait_until 10 "Right to go out" got_after "$1" "$pressed" "08"
    wait_until 10 "the stop once Right is let go" has_stop_after "$1" "$(time_after "$1" "$pressed")"
    moves_after "$1" "$count" || fail "Right at the window did not move launcher $1"
}

case_take_over() {
    no_service
    start_bus
    plug taken 30 30
    node=$(hidraw_node 1941 8021)
    start_service
    wait_until 30 "the service to open launcher taken" holds_node "$service_pid" "$node"
    start_desk_window taken
    lets_go_for_the_window taken
    right_moves taken
    expect_still taken
    close_desk_window taken
    no_service
    stop_launcher taken
}

case_take_over_running() {
    no_service
    start_bus
    plug busy 10 10
    node=$(hidraw_node 1941 8021)
    start_service
    local count
    count=$(sent_count busy)
    start_call long Run as "$long_chain"
    wait_until 30 "the chain to move the launcher" moves_after busy "$count"
    sleep 0.5
    start_desk_window busy
    wait_call long 30
    expect_answer long 1 Stopped
    expect_lines "Stopped's message" "the action was stopped at korvanel's window" \
        "$(answer_message long 1)"
    stop_at=$(stop_after busy "$window_started") || fail "no stop after the window started"
    step "the stop went out $(ms_between "$window_started" "$stop_at") ms after the window started"
    expect_told_after_stop long
    lets_go_for_the_window busy
    # Nothing but stops from then until the desk drives.
    [ -z "$(commands_after busy "$stop_at" | tr -d '0 ')" ] ||
        fail "after the stop the launcher got: $(commands_after busy "$stop_at")"
    right_moves busy
    close_desk_window busy
    no_service
    stop_launcher busy
}

case_timed_turn() {
    no_service
    start_bus
    plug timed 50 50
    node=$(hidraw_node 1941 8021)
    start_service
    wait_until 30 "the service to open launcher timed" holds_node "$service_pid" "$node"

    step "korvanel 1500 left, the service idle"
    local started left stop
    started=$(now)
    run_korvanel 60 1500 left
    expect_status 0
    [ ! -s "$work/korvanel.stderr" ] || fail "korvanel 1500 left said: $(cat "$work/korvanel.stderr")"
    left=$(timed_commands timed | awk -v s="$started" '$1 > s && $2 == "04" { print $1; exit }')
    [ -n "$left" ] || fail "no Left after $started: $(commands_after timed "$started")"
    stop=$(stop_after timed "$left") || fail "no stop after Left"
    # Then the service's stop, once it has the launcher back.
    [[ "$(commands_after timed "$started")" =~ ^04\ 00(\ 00)*$ ]] ||
        fail "the timed run sent: $(commands_after timed "$started")"
    step "Left held $(ms_between "$left" "$stop") ms"
    expect_between "ms Left was held" "$(ms_between "$left" "$stop")" 1300 1800
    wait_until 10 "the service to take launcher timed back" serves_again
    local count
    count=$(sent_count timed)
    bus_calls back 60 AimAt dd '[60, 15]'
    expect_answer back 1 "reply []"
    moves_after timed "$count" || fail "AimAt after the timed run did not move the launcher"

    step "korvanel --aim 100,20 while korvanel 3000 left has the launcher"
    local timed_pid
    started=$(now)
    env --default-signal=INT,TERM "$KORVANEL" 3000 left 2>"$work/timed.stderr" &
    timed_pid=$!
    wait_until 30 "the timed run to drive left" got_after timed "$started" 04
    run_korvanel 60 --aim 100,20
    expect_status 0
    expect_lines "what the handed chain said" \
        "korvanel: waiting for the action korvanel is carrying out for another program" \
        "$(cat "$work/korvanel.stderr")"
    wait "$timed_pid" || fail "korvanel 3000 left ended with $?: $(cat "$work/timed.stderr")"
    expect_aimed timed 100 20
    expect_stopped_last timed

    step "korvanel 1500 left while another caller's aim runs at the service"
    start_call aim AimAt dd '[250, 40]'
    count=$(sent_count timed)
    wait_until 30 "the aim to move the launcher" moves_after timed "$count"
    start_korvanel 1500 left
    wait_call aim 60
    expect_answer aim 1 "reply []"
    local answered
    answered=$(answer_field aim 1 answered)
    wait_korvanel 60
    expect_status 0
    expect_lines "what the waiting run said" \
        "korvanel: waiting for the action korvanel is carrying out for another program" \
        "$(cat "$work/korvanel.stderr")"
    left=$(timed_commands timed | awk -v s="$answered" '$1 > s - 0.025 && $2 == "04" { print $1; exit }')
    [ -n "$left" ] || fail "no Left after the aim's answer at $answered"
    stop=$(stop_after timed "$left") || fail "no stop after Left"
    expect_between "ms Left was held" "$(ms_between "$left" "$stop")" 1300 1800
    wait_until 10 "the service to take launcher timed back" serves_again

    step "korvanel 1500 left with the window open"
    start_desk_window timed
    count=$(sent_count timed)
    run_korvanel 60 1500 left
    expect_status 12
    grep -q "in use by process $window_pid (korvanel)" "$work/korvanel.stderr" ||
        fail "the timed run did not say the window holds the launcher: $(cat "$work/korvanel.stderr")"
    [ "$(sent_count timed)" = "$count" ] || fail "the timed run sent: $(commands_after timed "$started")"
    close_desk_window timed
    no_service
    stop_launcher timed
}

case_window_after_timed() {
    no_service
    start_bus
    plug later 50 50
    node=$(hidraw_node 1941 8021)
    start_service
    wait_until 30 "the service to open launcher later" holds_node "$service_pid" "$node"
    step "korvanel 8000 left, and the window started meanwhile"
    start_korvanel 8000 left
    local timed_pid=$korvanel_pid
    wait_until 30 "the timed run to drive left" got_after later 0 04
    start_x_session
    QT_QPA_PLATFORM=xcb env --default-signal=INT,TERM "$KORVANEL" 2>"$work/window.stderr" &
    window_pid=$!
    helper_pids+=("$window_pid")
    wait_until 60 "the korvanel window" has_window
    wait_until 10 "the window to own $bus_name" owned_by "$window_pid"
    local closes opens
    closes=$(event_count later close)
    opens=$(event_count later open)
    wait_korvanel 30
    expect_status 0
    # The launcher's own clock: the timed run's process closed it, then the window opened it.
    wait_until 10 "the timed run to close launcher later" logged $((closes + 1)) later close
    local closed opened
    closed=$(event_time later close $((closes + 1)))
    wait_until 10 "the window to open launcher later" logged $((opens + 1)) later open
    opened=$(event_time later open $((opens + 1)))
    step "the window opened the launcher $(ms_between "$closed" "$opened") ms after the timed run closed it"
    expect_between "ms from the timed run's close to the window's open" \
        "$(ms_between "$closed" "$opened")" 0 2000
    holds_node "$window_pid" "$node" || fail "the window does not hold $node"
    ! holds_node "$service_pid" "$node" || fail "the service took the launcher back from the window"
    grep -q "in use by process $timed_pid (korvanel)" "$work/window.stderr" ||
        fail "the window did not say the timed run held the launcher: $(cat "$work/window.stderr")"
    read_properties
    step "the window's Launcher: $prop_launcher; it said: $(cat "$work/window.stderr")"
    timeout 10 xdotool windowfocus --sync "$(window_id)" || fail "cannot focus the korvanel window"
    right_moves later
    close_desk_window later said
    no_service
    stop_launcher later
}

# timed_run_ends SIGNAL STATUS: `korvanel 8000 left` ended by SIGNAL once Left went out, with
# STATUS; the service then holds launcher sig again. Sets signalled (when the signal went).
timed_run_ends() {
    local since
    since=$(now)
    start_korvanel 8000 left
    wait_until 30 "the timed run to drive left" got_after sig "$since" 04
    signalled=$(now)
    kill -"$1" "$korvanel_pid"
    wait_korvanel 30
    [ "$korvanel_status" = "$2" ] || fail "the timed run ended with $korvanel_status after SIG$1, expected $2"
    wait_until 10 "the service to take launcher sig back" serves_again
    step "the service served again $(ms_between "$signalled" "$(now)") ms after SIG$1"
}

case_timed_signals() {
    no_service
    start_bus
    plug sig 50 50
    node=$(hidraw_node 1941 8021)
    start_service
    wait_until 30 "the service to open launcher sig" holds_node "$service_pid" "$node"

    timed_run_ends TERM 143
    expect_stop_within sig "$signalled" "SIGTERM to the timed run" 250
    # Nobody stopped the launcher killed with SIGKILL: the service does, once it has it back.
    timed_run_ends KILL 137
    expect_stop_within sig "$signalled" "SIGKILL to the timed run" 2000

    step "SIGINT to a timed run waiting for another caller's aim"
    local count
    start_call aim AimAt dd '[250, 40]'
    count=$(sent_count sig)
    wait_until 30 "the aim to move the launcher" moves_after sig "$count"
    start_korvanel 1500 right
    wait_until 30 "the timed run to say it waits" grep -q waiting "$work/korvanel.stderr"
    kill -INT "$korvanel_pid"
    wait_korvanel 30
    [ "$korvanel_status" = 130 ] || fail "the waiting timed run ended with $korvanel_status after SIGINT, expected 130"
    wait_call aim 60
    expect_answer aim 1 "reply []"
    expect_aimed sig 250 40
    sleep 0.5
    local after
    after=$(commands_after sig "$(answer_field aim 1 answered)")
    [ -z "$(tr -d '0 ' <<<"$after")" ] || fail "after the aim, the launcher got: $after"
    no_service
    stop_launcher sig
}
