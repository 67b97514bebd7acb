#!/bin/bash
# In the end-to-end guest (bench/run.sh guest-watch [TRANSITIONS]): korvanel --watch with
# interval_s=10 against a fake CI on the guest's loopback (tests/watch/fake-ci.py) whose runs
# turn red and green again on a timetable, and `korvanel --service` on a private session bus
# driving the virtual launcher. watch.py prints, from the fake's timetable and the launcher's
# log, the time from each turn to red to the first command at the launcher; then the idle
# watch's CPU over a minute of polls answered 304, and its peak RSS against the idle service's.
# Environment: VL (virtual launcher binary), KORVANEL (korvanel binary).
source "$(dirname "$0")/../../tests/e2e/scenarios/lib.sh"
source "$(dirname "$0")/../../tests/e2e/scenarios/positions.sh"

transitions=${1:-10}
here=$(cd "$(dirname "$0")" && pwd)
travel=2800,2700,1200,1000
ip link set lo up || fail "cannot bring the loopback up"

step "a private session bus"
dbus-daemon --session --nofork --print-address=3 3>"$work/bus.address" >/dev/null 2>&1 &
helper_pids+=($!)
wait_until 10 "the session bus" test -s "$work/bus.address"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")
export DBUS_SESSION_BUS_ADDRESS

start_moving_launcher bench 50 50 "$travel"
wait_for_node 1941 8021 >/dev/null || exit 1

# The timetable: green, then red every 43 s with green half-way, then green for the
# idle minute; each answer has an ETag of its own, so a repeated poll is a 304.
/usr/bin/python3 "$here/watch.py" timetable "$transitions" >"$work/timetable.json" ||
    fail "no timetable"
/usr/bin/python3 "$here/../../tests/watch/fake-ci.py" --script "$work/timetable.json" \
    --log "$work/ci.log" --port-file "$work/ci.port" --lifetime $((transitions * 43 + 200)) &
helper_pids+=($!)
wait_until 20 "the fake CI" test -s "$work/ci.port"

calibrated_settings "$travel" "[targets]" "alice=200,30" "[watch]" \
    "source=github:acme/widgets" "api=http://127.0.0.1:$(cat "$work/ci.port")" \
    "token_file=token" "interval_s=10" "max_shots_per_hour=0" "[people]" "alice@example.org=alice"
printf 'tok-bench\n' >"${settings%/*}/token"
chmod 600 "${settings%/*}/token"

step "korvanel --service"
env --default-signal=INT,TERM "$KORVANEL" --service 2>"$work/service.stderr" &
service=$!
helper_pids+=($service)
wait_until 30 "the service to claim the launcher" logged 1 bench open
step "korvanel --watch, $transitions transitions"
env --default-signal=INT,TERM "$KORVANEL" --watch >"$work/watch.out" 2>"$work/watch.stderr" &
watch=$!
helper_pids+=($watch)

/usr/bin/python3 -u "$here/watch.py" measure --ci-log "$work/ci.log" \
    --timetable "$work/timetable.json" --launcher-log "$work/bench.log" --watch "$watch" \
    --service "$service" --transitions "$transitions" || fail "watch.py failed"
kill -TERM "$watch" "$service"
stop_launcher bench
