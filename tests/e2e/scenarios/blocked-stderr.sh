#!/bin/bash
# Standard error a pipe that is full and that nobody reads, as a terminal frozen with Ctrl+S or
# a pager left waiting gives it: a line korvanel has to print must not hold up a stop. Cases
# (arguments: some of them, default all):
# - deadline: `korvanel 3000 left` with a line to print (a second launcher, held by another
#   process): the first launcher gets Left, then the deadline's stop within a second of the
#   deadline; status 0;
# - sigterm: the same with `korvanel 60000 left`: SIGTERM ends it within 5 s, status 143, the
#   launcher stopped;
# - display_lost: `korvanel 60000 left` with its window, no line to print until the X server
#   goes away: the launcher gets its stop within 5 s, status 1.
source "$(dirname "$0")/lib.sh"

# make_full_pipe: a FIFO in $full_pipe, held open by a process that never reads it, and filled
# up. Opening a FIFO for reading and writing never waits for the other end.
make_full_pipe() {
    # Outside $work, whose files a failing run copies out of the guest.
    full_pipe=$(mktemp -u /tmp/e2e-full-pipe.XXXXXX)
    mkfifo "$full_pipe" || fail "mkfifo failed"
    sleep 3600 <>"$full_pipe" &
    local reader=$!
    helper_pids+=("$reader")
    wait_until 10 "a reader of $full_pipe" eval '[ "$(readlink /proc/$reader/fd/0)" = "$full_pipe" ]'
    # Non-blocking writes of whole pages until the pipe takes no more.
    dd if=/dev/zero of="$full_pipe" bs=4096 count=1024 oflag=nonblock status=none 2>/dev/null
    printf x | dd of="$full_pipe" bs=1 count=1 oflag=nonblock status=none 2>"$work/dd.err"
    grep -q "Resource temporarily unavailable" "$work/dd.err" ||
        fail "$full_pipe is not full after filling it"
    rm "$work/dd.err"
    step "$full_pipe is full"
}

# start_blocked [args...]: korvanel in the background, its standard error the full pipe.
start_blocked() {
    env --default-signal=INT,TERM "$KORVANEL" "$@" 2>"$full_pipe" &
    korvanel_pid=$!
}
# blocked_on_stderr [TASK]: true while korvanel's thread TASK (default: the main thread) waits
# in write(2) on its standard error.
blocked_on_stderr() {
    local call fd
    read -r call fd _ <"/proc/$korvanel_pid/task/${1:-$korvanel_pid}/syscall" 2>/dev/null &&
        [ "$call" = 1 ] && [ "$fd" = 0x2 ]
}
# give_up: notes which of korvanel's threads wait on their standard error, then ends korvanel,
# which may wait for ever, and lets go of the held launcher, so that the next case starts clean.
give_up() {
    local task
    for task in /proc/"$korvanel_pid"/task/*; do
        blocked_on_stderr "${task##*/}" &&
            problem "korvanel's thread ${task##*/} ($(cat "$task/comm")) waits in write(2) on its standard error"
    done
    kill -KILL "$korvanel_pid"
    wait_korvanel 10
    [ -z "${holder_pid:-}" ] || unplug_held_launcher held
}
sent_so_far() { outputs launcher | wc -l; }
commands_since() { outputs launcher | tail -n +"$(($1 + 1))" | sed 's/^00\(..\).*/\1/' | paste -sd' '; }

case_deadline() {
    local sent left stop
    sent=$(sent_so_far)
    # A line to print: the second launcher, plugged in after the first, is found after it,
    # once korvanel has claimed the first.
    plug_held_launcher held "$node"
    step "korvanel 3000 left, standard error full"
    start_blocked 3000 left
    wait_or_note 30 "Left" logged $((sent + 1)) launcher output || { give_up; return; }
    left=$(output_time launcher $((sent + 1)))
    wait_or_note 30 "the deadline's stop" logged $((sent + 2)) launcher output || { give_up; return; }
    stop=$(output_time launcher $((sent + 2)))
    # Left goes out at the first tick, just after the deadline is set.
    awk -v a="$left" -v b="$stop" 'BEGIN { exit !(b - a <= 4.0) }' ||
        fail "the stop went out $(awk -v a="$left" -v b="$stop" 'BEGIN { print b - a }')s after Left, in a 3 s run"
    wait_korvanel 30
    expect_status 0
    [[ $(commands_since "$sent") =~ ^04(\ 00)+$ ]] || fail "the launcher got '$(commands_since "$sent")'"
    unplug_held_launcher held
}

case_sigterm() {
    local sent
    sent=$(sent_so_far)
    # A line to print: the second launcher, plugged in after the first, is found after it,
    # once korvanel has claimed the first.
    plug_held_launcher held "$node"
    step "korvanel 60000 left, standard error full"
    start_blocked 60000 left
    # Either it drives the launcher, or it hangs on the line it has to print.
    wait_until 30 "Left, or korvanel held up by its standard error" \
        eval 'logged $((sent + 1)) launcher output || blocked_on_stderr'
    step "SIGTERM"
    kill -TERM "$korvanel_pid"
    wait_or_note 5 "korvanel to end after SIGTERM" process_ended "$korvanel_pid" || { give_up; return; }
    wait_korvanel 5
    expect_status 143
    [[ $(commands_since "$sent") =~ ^04(\ 00)+$ ]] || fail "the launcher got '$(commands_since "$sent")'"
    unplug_held_launcher held
}

case_display_lost() {
    local sent x_pid
    sent=$(sent_so_far)
    export DISPLAY=:8
    Xvfb "$DISPLAY" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    x_pid=$!
    helper_pids+=("$x_pid")
    wait_until 30 "Xvfb to accept clients" x_up
    step "korvanel 60000 left with a window, standard error full"
    QT_QPA_PLATFORM=xcb start_blocked 60000 left
    wait_until 60 "Left" logged $((sent + 1)) launcher output
    step "kill the X server"
    kill -KILL "$x_pid"
    wait_or_note 5 "the stop after the X server went" logged $((sent + 2)) launcher output ||
        { give_up; return; }
    wait_korvanel 30
    expect_status 1
    [[ $(commands_since "$sent") =~ ^04(\ 00)+$ ]] || fail "the launcher got '$(commands_since "$sent")'"
}

cases=(deadline sigterm display_lost)

start_launcher launcher "${roomy[@]}"
node=$(wait_for_node 1941 8021) || exit 1
make_full_pipe
run_cases "$@"
