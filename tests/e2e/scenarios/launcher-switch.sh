#!/bin/bash
# Launchers coming and going under korvanel's window, with the light's debug category on. Cases
# (arguments: some of them, default all):
# - back_to_first: the first launcher driven, a second one plugged in (the first gets a stop and
#   the second is driven), the second unplugged: the light says the first is ready again, and a
#   key reaches the first;
# - held_newcomer: a launcher that another process holds, plugged in while the first is
#   driven: the first stays driven and the light lime.
source "$(dirname "$0")/lib.sh"

export QT_LOGGING_RULES="korvanel.light.debug=true"
# says_ready NODE: the light's latest change is to lime, ready, naming NODE.
says_ready() {
    [[ $(grep '^korvanel.light: ' "$work/korvanel.stderr" | tail -n 1) =~ \
        ^korvanel.light:\ lime\ Launcher:\ ready\ --\ .*$1([^0-9]|$) ]]
}
commands() { outputs "$1" | sed 's/^00\(..\).*/\1/' | paste -sd' '; }

# tap_left NAME: Left pressed until launcher NAME has it, then released until it has the stop;
# what does not come is a problem noted (status 1).
tap_left() {
    local sent reached=0
    sent=$(outputs "$1" | wc -l)
    xdotool keydown Left
    wait_or_note 10 "Left to reach launcher $1" logged $((sent + 1)) "$1" output || reached=1
    xdotool keyup Left
    [ $reached = 0 ] && wait_or_note 10 "the stop to reach launcher $1" logged $((sent + 2)) "$1" output
}

end_window() {
    kill -TERM "$korvanel_pid"
    wait_korvanel 20
    expect_status 143
}

case_back_to_first() {
    start_window
    wait_until 30 "the light to say $node is ready" says_ready "$node"
    local sent
    sent=$(outputs launcher | wc -l)
    tap_left launcher || fail_on_problems

    step "plug in a second launcher"
    start_launcher second "${roomy[@]}"
    second_node=$(wait_for_new_launcher_node "$node") || exit 1
    wait_until 30 "the first launcher's stop" logged $((sent + 3)) launcher output
    wait_until 30 "the light to say $second_node is ready" says_ready "$second_node"
    tap_left second || fail_on_problems

    step "unplug the second launcher"
    stop_launcher second
    wait_or_note 10 "the light to say $node is ready again" says_ready "$node"
    step "Left for the first launcher"
    # Left, the stop on leaving it, Left again; a stop more anywhere changes nothing.
    tap_left launcher &&
        ! [[ $(outputs launcher | tail -n +"$((sent + 1))" | sed 's/^00\(..\).*/\1/' | paste -sd' ') =~ \
            ^04(\ 00)+\ 04(\ 00)+$ ]] && problem "the first launcher got '$(commands launcher)'"
    [[ $(commands second) =~ ^(00\ )*04(\ 00)+$ ]] || problem "the second launcher got '$(commands second)'"
    end_window
}

case_held_newcomer() {
    start_window
    wait_until 30 "the light to say $node is ready" says_ready "$node"
    local sent
    sent=$(outputs launcher | wc -l)

    step "plug in a launcher another process holds"
    # Held before korvanel may look at it: korvanel is stopped meanwhile (SIGSTOP: it cannot
    # tell), and sees the launcher when it goes on.
    kill -STOP "$korvanel_pid"
    plug_held_launcher held "$node"
    kill -CONT "$korvanel_pid"
    wait_until 30 "korvanel to find $held_node in use" \
        grep -q "^korvanel: $held_node cannot be driven: in use by process " "$work/korvanel.stderr"
    says_ready "$node" ||
        fail "the light changed for the held launcher: $(grep '^korvanel.light: ' "$work/korvanel.stderr" | tail -n 1)"
    tap_left launcher || fail_on_problems
    [ "$(commands held)" = "" ] || fail "the held launcher got '$(commands held)'"
    end_window
    unplug_held_launcher held
}

cases=(back_to_first held_newcomer)

start_launcher launcher "${roomy[@]}"
node=$(wait_for_node 1941 8021) || exit 1
start_x_session
run_cases "$@"
