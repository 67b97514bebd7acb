#!/bin/bash
# In the end-to-end guest (bench/run.sh guest-deadline): the virtual launcher plugged in, then
# scripted runs against it with bench_guest_deadline. Options go to the bench.
# Environment: VL (virtual launcher binary), BENCH_DIR (the benches' build folder).
source "$(dirname "$0")/../../tests/e2e/scenarios/lib.sh"

start_launcher launcher "${roomy[@]}"
wait_for_node 1941 8021 >/dev/null || exit 1

step "bench_guest_deadline $*"
"$BENCH_DIR/bench_guest_deadline" --launcher-log "$work/launcher.log" "$@" ||
    fail "bench_guest_deadline failed"
stop_launcher launcher
