#!/bin/bash
# Ending by a signal, whichever and whenever. Cases (arguments: some of them, default all):
# - every_signal: each signal whose default action ends the process, the real-time ones too,
#   in the middle of `korvanel 60000 left`: the launcher gets a stop after Left, and the status
#   is 128 + n;
# - file_too_large: SIGXFSZ from the kernel itself, as `ulimit -f 0` with standard error a file
#   and a line to print gives it: the launcher gets a stop, status 153;
# - after_deadline: SIGINT or SIGTERM the moment the deadline's stop of `korvanel 1500 left`
#   reaches the launcher: 128 + n, never 0; Ctrl+C at that moment in `korvanel 1500 left &&
#   korvanel 3000 fire`: the chain fails and Fire never goes out. A few rounds: it is a race;
# - stopped_job: SIGTERM or SIGHUP to a job stopped by Ctrl+Z, then SIGCONT: no Left after
#   the resume, only stops, and 128 + n; a Ctrl+Z that outlasts the deadline of `korvanel 3000
#   left`: after SIGCONT no Left, only stops, status 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/jobs.sh"
sent_so_far() { outputs launcher | wc -l; }
# commands_since COUNT: the commands of those reports on one line, e.g. "04 00".
commands_since() { reports_since "$1" | sed 's/^00\(..\).*/\1/' | paste -sd' '; }
# only_stops TEXT: every line of TEXT (none at all too) is a stop.
only_stops() { ! grep -v -x "$(report 00)" <<<"$1" | grep -q .; }

# Signals whose default action ends the process, all but SIGKILL, which cannot be caught.
ending_signals() {
    local name n
    for name in HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE ALRM TERM STKFLT XCPU \
        XFSZ VTALRM PROF IO PWR SYS; do
        kill -l "$name"
    done
    for ((n = $(kill -l RTMIN); n <= $(kill -l RTMAX); n++)); do
        echo "$n"
    done
}

case_every_signal() {
    local n sent got
    for n in $(ending_signals); do
        sent=$(sent_so_far)
        step "korvanel 60000 left, then signal $n ($(kill -l "$n"))"
        start_job 60000 left
        wait_outputs $((sent + 1))
        kill -"$n" "$korvanel_pid"
        wait_korvanel 30
        got=$(commands_since "$sent")
        # Left, then a stop; a second stop on the way out changes nothing.
        [[ $got =~ ^04(\ 00)+$ ]] && [ "$korvanel_status" = $((128 + n)) ] ||
            problem "SIG$(kill -l "$n") ($n): the launcher got '$got', status $korvanel_status"
    done
}

case_file_too_large() {
    local sent
    sent=$(sent_so_far)
    # A line to print: the second launcher, plugged in after the first, is found after it,
    # once korvanel has claimed the first.
    plug_held_launcher held "$node"
    step "korvanel 60000 left with ulimit -f 0 and a line to print on standard error, a file"
    (ulimit -f 0 && exec env --default-signal "$KORVANEL" 60000 left) 2>"$work/too-large.stderr" &
    korvanel_pid=$!
    wait_korvanel 60
    [ $korvanel_status = 153 ] || problem "korvanel exited with status $korvanel_status, expected 153"
    # The line comes once the first launcher is claimed, before or after Left goes out.
    [[ $(commands_since "$sent") =~ ^(04\ )?00( 00)*$ ]] ||
        problem "after SIGXFSZ the launcher got '$(commands_since "$sent")', expected a stop last"
    unplug_held_launcher held
}

# The launcher's output reports are followed with bash builtins alone: a poll through grep would
# often come too late for the moment between the deadline's stop and the end of the process.
# await_output_count COUNT SECONDS: returns once the launcher "launcher" has logged COUNT output
# reports in all.
await_output_count() {
    local want=$1 deadline=$((SECONDS + $2)) count=0 line partial=""
    local log quiet
    exec {log}<"$work/launcher.log"
    exec {quiet}<>"$quiet_fifo"
    while [ $count -lt "$want" ]; do
        if IFS= read -r line <&$log; then
            line=$partial$line
            partial=""
            [[ $line == *'"event":"output"'* ]] && count=$((count + 1))
            continue
        fi
        partial+=$line # a line still being written
        [ $SECONDS -lt $deadline ] || fail "timed out after ${2}s waiting for $want output reports"
        read -r -t 0.005 -u $quiet
    done
    exec {log}<&- {quiet}<&-
}
# alive PID: neither ended nor on its way out (PF_EXITING): a signal sent before this is true
# reaches the program.
alive() {
    local fields
    read -r -a fields <"/proc/$1/stat" 2>/dev/null || return 1
    [ "${fields[2]}" != Z ] && ((!(fields[8] & 4)))
}

case_after_deadline() {
    # Outside $work, whose files a failing run copies out of the guest.
    quiet_fifo=$(mktemp -u /tmp/e2e-quiet.XXXXXX)
    mkfifo "$quiet_fifo" || fail "mkfifo failed"
    local round signal sent hits=0 was_alive
    for round in 1 2 3; do
        for signal in INT TERM; do
            sent=$(sent_so_far)
            step "round $round: korvanel 1500 left, SIG$signal as its deadline's stop shows"
            start_job 1500 left
            await_output_count $((sent + 2)) 60
            kill -"$signal" "$korvanel_pid" 2>/dev/null
            was_alive=no
            alive "$korvanel_pid" && was_alive=yes
            wait_korvanel 30
            step "korvanel was there for SIG$signal: $was_alive; status $korvanel_status"
            if [ $was_alive = yes ]; then
                hits=$((hits + 1))
                [ $korvanel_status = $((128 + $(kill -l "$signal"))) ] ||
                    problem "round $round: SIG$signal right after the deadline's stop: status $korvanel_status"
            fi
            only_stops "$(reports_since $((sent + 1)))" ||
                problem "round $round: after the deadline's stop the launcher got '$(commands_since $((sent + 1)))'"
        done
    done
    [ $hits -gt 0 ] || problem "every signal came after korvanel had ended: that part proves nothing"

    local chain first chain_status
    hits=0
    for round in 1 2 3; do
        sent=$(sent_so_far)
        step "round $round: Ctrl+C in korvanel 1500 left && korvanel 3000 fire as the stop shows"
        env --default-signal bash -c '"$1" 1500 left && "$1" 3000 fire' chain "$KORVANEL" \
            2>"$work/chain.stderr" &
        chain=$!
        wait_until 20 "the chain's first korvanel" first_child "$chain"
        first=$(first_child "$chain")
        await_output_count $((sent + 2)) 60
        # What the terminal does for Ctrl+C: SIGINT to the whole foreground job.
        kill -INT -- -"$chain"
        was_alive=no
        alive "$first" && was_alive=yes
        wait_until 30 "the chain to end" process_ended "$chain"
        wait "$chain"
        chain_status=$?
        [ $was_alive = yes ] && hits=$((hits + 1))
        step "the first korvanel was there for Ctrl+C: $was_alive; chain status $chain_status"
        [ "$chain_status" != 0 ] || problem "round $round: the chain went on after Ctrl+C"
        grep -qx "$(report 10)" <<<"$(reports_since "$sent")" &&
            problem "round $round: Fire went out after Ctrl+C: '$(commands_since "$sent")'"
    done
    [ $hits -gt 0 ] || problem "every Ctrl+C came after the first korvanel had ended: that part proves nothing"
}
first_child() { pgrep -P "$1" -x korvanel; }

case_stopped_job() {
    local signal sent
    for signal in TERM HUP; do
        sent=$(sent_so_far)
        step "korvanel 60000 left, Ctrl+Z, then SIG$signal and SIGCONT"
        start_job 60000 left
        wait_outputs $((sent + 1))
        stop_job
        kill -"$signal" "$korvanel_pid"
        kill -CONT "$korvanel_pid"
        wait_korvanel 30
        only_stops "$(reports_since $((sent + 2)))" && [ $korvanel_status = $((128 + $(kill -l "$signal"))) ] ||
            problem "SIG$signal to the stopped job, then SIGCONT: the launcher got '$(commands_since $((sent + 2)))' after the resume, status $korvanel_status"
    done

    sent=$(sent_so_far)
    step "korvanel 3000 left, Ctrl+Z after a second, SIGCONT after the deadline"
    start_job 3000 left
    wait_outputs $((sent + 1))
    sleep 1
    stop_job
    sleep 3 # stopped past the deadline
    kill -CONT "$korvanel_pid"
    wait_korvanel 30
    only_stops "$(reports_since $((sent + 2)))" && [ $korvanel_status = 0 ] ||
        problem "SIGCONT after the deadline: the launcher got '$(commands_since $((sent + 2)))' after the resume, status $korvanel_status"
}
# stop_job: Ctrl+Z to korvanel, which has sent one report; returns once it is stopped and the
# launcher has its stop.
stop_job() {
    kill -TSTP "$korvanel_pid"
    wait_until 20 "korvanel to stop" is_stopped "$korvanel_pid"
    wait_outputs $((sent + 2))
}

cases=(every_signal file_too_large after_deadline stopped_job)

start_launcher launcher "${roomy[@]}"
node=$(wait_for_node 1941 8021) || exit 1
run_cases "$@"
