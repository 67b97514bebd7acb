#!/bin/bash
# korvanel --watch in the guest, against a fake CI on the guest's own 127.0.0.1
# (tests/watch/fake-ci.py) and the moving launcher, calibrated as it moves. Nobody serves the
# private session bus and nothing can start korvanel there, so each watch starts its own
# korvanel --service. Cases (arguments: some of them, default all):
# - fires: green, then red by alice: the launcher aims at alice's target and fires once, within
#   the interval and a tick of the red answer; a third poll fires nothing more; SIGTERM ends
#   the watch with 143 and its service with it, the launcher stopped last;
# - killed_mid_aim: the watch killed with SIGKILL while its shot's aim moves the launcher: it
#   leaves the bus, and the lease stops the launcher within a tick or two.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/positions.sh"
source "$(dirname "$0")/bus-config.sh"

here=$(cd "$(dirname "$0")" && pwd)
fake_ci=$here/../../watch/fake-ci.py
script=$here/../../watch/ci_script.py
travel=3000,3000,2400,2000

ip link set lo up 2>/dev/null || fail "cannot bring the loopback up"

bus_pid=""
start_bus() {
    [ -z "$bus_pid" ] || return 0
    mkdir -p "$work/services"
    write_bus_config "$work/bus.conf" "$work" "$work/services"
    dbus-daemon --config-file="$work/bus.conf" --nofork --print-address >"$work/bus.address" \
        2>"$work/bus.stderr" &
    bus_pid=$!
    helper_pids+=("$bus_pid")
    wait_until 20 "the session bus to give its address" grep -q '^unix:' "$work/bus.address"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")
    export DBUS_SESSION_BUS_ADDRESS
}

# start_ci CASE: the fake CI following ci_script.py's CASE; sets ci_port.
start_ci() {
    python3 "$script" "$1" >"$work/$1.json" || fail "no script for $1"
    rm -f "$work/ci.port"
    python3 "$fake_ci" --script "$work/$1.json" --log "$work/ci.log" --port-file "$work/ci.port" \
        --lifetime 200 2>"$work/ci.stderr" &
    helper_pids+=($!)
    wait_until 20 "the fake CI to listen" test -s "$work/ci.port"
    ci_port=$(cat "$work/ci.port")
}

# watch_settings: calibrated settings, alice's target, the watch's section and its token.
watch_settings() {
    calibrated_settings "$travel" "[targets]" "alice=200,30" "[watch]" \
        "source=github:acme/widgets" "api=http://127.0.0.1:$ci_port" "token_file=token" \
        "interval_s=10" "[people]" "alice@example.org=alice"
    printf 'tok-e2e\n' >"${settings%/*}/token"
    chmod 600 "${settings%/*}/token"
}

start_watch() {
    env --default-signal=INT,TERM "$KORVANEL" --watch >"$work/watch.out" 2>"$work/watch.stderr" &
    korvanel_pid=$!
}
# The korvanel --service the watch started.
service_child() { pgrep -P "$korvanel_pid" -f -- --service; }
requests() { [ -f "$work/ci.log" ] && wc -l <"$work/ci.log" || echo 0; }
at_least_requests() { [ "$(requests)" -ge "$1" ]; }
said() { grep -qF -- "$1" "$work/watch.out" 2>/dev/null; }
# The monotonic time of the Nth request to the fake CI, the clock of the launcher's log.
request_start() {
    python3 -c 'import json, sys; print(json.loads(open(sys.argv[1]).readlines()[int(sys.argv[2]) - 1])["monotonic"])' \
        "$work/ci.log" "$1"
}
fired_at_least() { [ "$(shots_fired "$1")" -ge "$2" ]; }

case_fires() {
    start_bus
    start_moving_launcher launcher 0 0 "$travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    start_ci busy
    watch_settings
    start_watch
    wait_until 30 "the watch's own service" service_child
    local child
    child=$(service_child)
    wait_until 40 "the baseline" said '"CI" passes (run 41)'
    wait_until 30 "the failure's line" said 'aiming at alice, 1 shot'
    wait_until 60 "the shot" fired_at_least launcher 1
    wait_until 10 "the stop after the shot" last_is_stop launcher
    expect_aimed launcher 200 30
    expect_fire_alone launcher
    # From the red answer to the first command at the launcher: the service homes first.
    local red first
    red=$(request_start 2)
    first=$(output_time launcher 1)
    step "first command $(ms_between "$red" "$first") ms after the red answer"
    wait_until 30 "a third poll" at_least_requests 3
    sleep 1
    [ "$(shots_fired launcher)" = 1 ] || fail "$(shots_fired launcher) shots, not one"
    kill -TERM "$korvanel_pid"
    wait_korvanel 20
    expect_status 143
    wait_until 10 "the watch's service to end" process_ended "$child"
    expect_stopped_last launcher
    stop_launcher launcher
}

case_killed_mid_aim() {
    start_bus
    start_moving_launcher doomed 0 0 "$travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    start_ci busy
    watch_settings
    start_watch
    wait_until 30 "the watch's own service" service_child
    local child
    child=$(service_child)
    helper_pids+=("$child")
    wait_until 40 "the failure's line" said 'aiming at alice, 1 shot'
    wait_until 60 "the aim to move the launcher" moves_after doomed 0
    sleep 0.3
    local killed_at
    killed_at=$(now)
    kill -KILL "$korvanel_pid"
    wait "$korvanel_pid" 2>/dev/null
    korvanel_pid=""
    wait_until 5 "a stop after the watch was killed" has_stop_after doomed "$killed_at"
    local stop_at
    stop_at=$(stop_after doomed "$killed_at")
    step "the stop went out $(ms_between "$killed_at" "$stop_at") ms after SIGKILL"
    expect_between "ms from SIGKILL to the stop" "$(ms_between "$killed_at" "$stop_at")" 0 150
    [ "$(shots_fired doomed)" = 0 ] || fail "the shot went out after its caller was killed"
    kill -TERM "$child"
    wait_until 10 "the orphaned service to end" process_ended "$child"
    stop_launcher doomed
}

moves_after() { commands "$1" | tail -n +"$(($2 + 1))" | grep -qv '^00$'; }
stop_after() {
    timed_commands "$1" | awk -v s="$2" '$1 >= s && $2 == "00" { print $1; found = 1; exit }
        END { exit !found }'
}
has_stop_after() { stop_after "$@" >/dev/null; }

cases=(fires killed_mid_aim)
run_cases "$@"
