#!/bin/bash
# Signals the event loop never sees, each in the middle of `korvanel 60000 left`:
# - SIGTSTP (Ctrl+Z): the launcher gets a stop before the process stops and nothing while it
#   is stopped; after SIGCONT it gets Left again;
# - SIGQUIT, SIGUSR1, SIGPIPE, SIGABRT: a stop, then the process ends as the signal does (128+n).
# Then Ctrl+C in `korvanel 4000 left && korvanel 3000 fire`: the launcher never gets Fire and
# the chain's status is not 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/jobs.sh"

start_launcher launcher "${roomy[@]}"
wait_for_node 1941 8021 >/dev/null || exit 1

step "korvanel 60000 left, then SIGTSTP"
start_job 60000 left
wait_outputs 1
kill -TSTP "$korvanel_pid"
wait_until 20 "korvanel to stop" is_stopped "$korvanel_pid"
wait_outputs 2
sleep 1 # stopped for a while: nothing may reach the launcher meanwhile
is_stopped "$korvanel_pid" || fail "korvanel runs again by itself"
expect_lines "reports up to the stop" "$(report 04)
$(report 00)" "$(outputs launcher)"

step "SIGCONT"
kill -CONT "$korvanel_pid"
wait_outputs 3
expect_lines "report after SIGCONT" "$(report 04)" "$(reports_since 2)"
kill -TERM "$korvanel_pid"
wait_korvanel 30
expect_status 143
expect_lines "reports after SIGTERM" "$(report 04)
$(report 00)" "$(reports_since 2)"

for signal in QUIT USR1 PIPE ABRT; do
    sent=$(outputs launcher | wc -l)
    step "korvanel 60000 left, then SIG$signal"
    start_job 60000 left
    wait_outputs $((sent + 1))
    kill -"$signal" "$korvanel_pid"
    wait_korvanel 30
    expect_status $((128 + $(kill -l "$signal")))
    expect_lines "reports around SIG$signal" "$(report 04)
$(report 00)" "$(reports_since "$sent")"
done

step "Ctrl+C in korvanel 4000 left && korvanel 3000 fire"
sent=$(outputs launcher | wc -l)
env --default-signal bash -c '"$1" 4000 left && "$1" 3000 fire' chain "$KORVANEL" \
    2>"$work/chain.stderr" &
chain=$!
wait_outputs $((sent + 1))
# What the terminal does for Ctrl+C: SIGINT to the whole foreground job.
kill -INT -- -"$chain"
wait_until 30 "the chain to end" process_ended "$chain"
wait "$chain"
chain_status=$?
[ "$chain_status" != 0 ] || fail "the chain went on as if korvanel had ended normally"
# Give a second korvanel, were one started, the time to send Fire.
sleep 3
expect_lines "reports of the chain" "$(report 04)
$(report 00)" "$(reports_since "$sent")"
step "passed (chain status $chain_status)"
