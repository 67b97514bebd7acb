#!/bin/bash
# In the end-to-end guest (bench/run.sh guest-bus [ROUNDS]): on a private session bus, against
# the virtual launcher, the time from a request to the first command the launcher receives
# for (a) AimAt on a running `korvanel --service`, (b) `korvanel --aim` handed over to it and
# (c) `korvanel --aim` with no service; then the idle service's peak memory beside the
# window's, on Xvfb. bus.py measures and prints the figures.
# Environment: VL (virtual launcher binary), KORVANEL (korvanel binary), BENCH_DIR (the
# benches' build folder).
source "$(dirname "$0")/../../tests/e2e/scenarios/lib.sh"
source "$(dirname "$0")/../../tests/e2e/scenarios/positions.sh"

rounds=${1:-10}
travel=2800,2700,1200,1000
calibrated_settings "$travel"
start_moving_launcher bench 50 50 "$travel"
wait_for_node 1941 8021 >/dev/null || exit 1
start_x_session

step "a private session bus"
dbus-daemon --session --nofork --print-address=3 3>"$work/bus.address" >/dev/null 2>&1 &
helper_pids+=($!)
wait_until 10 "the session bus" test -s "$work/bus.address"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")
export DBUS_SESSION_BUS_ADDRESS

step "bus.py: $rounds rounds"
/usr/bin/python3 -u "$(dirname "$0")/bus.py" --korvanel "$KORVANEL" \
    --core-start "$BENCH_DIR/bench_core_start" \
    --launcher-log "$work/bench.log" --rounds "$rounds" || fail "bus.py failed"
stop_launcher bench
