#!/bin/bash
# korvanel --watch against a fake CI on 127.0.0.1 (fake-ci.py, following ci_script.py's
# script for the case and logging every request) and, on a private session bus, a stand-in
# for the korvanel that serves it (fake_service.py), or the real korvanel --service.
#
#     watch-fake-ci.sh KORVANEL CASE
#
# Every wait has a deadline; every process started here is ended by its id.
set -u
korvanel=$1
case=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/scenarios/bus-config.sh"
work=$(mktemp -d)
# The token: in the fake's log as the header, and nowhere else.
token="tok-$RANDOM-SECRET-$RANDOM"
pids=()
bus_pid=

cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($case): $*"
    for file in out err ci.log ci2.log service.log; do
        [ -s "$work/$file" ] && { echo "--- $file"; head -c 4000 "$work/$file"; echo; }
    done
    exit 1
}

# wait_for SECONDS COMMAND...: until COMMAND succeeds, or fail.
wait_for() {
    local seconds=$1 deadline
    shift
    deadline=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || fail "not within ${seconds} s: $*"
        sleep 0.1
    done
}

# A session bus of its own that can start nothing.
mkdir -p "$work/services"
write_bus_config "$work/bus.conf" "$work" "$work/services"
dbus-daemon --config-file="$work/bus.conf" --fork --print-address=3 --print-pid=4 \
    3>"$work/bus.address" 4>"$work/bus.pid" || fail "no session bus"
bus_pid=$(cat "$work/bus.pid")
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")

# start_ci NAME ADDRESS CASE [PORT]: a fake CI, its port in $work/NAME.port.
start_ci() {
    python3 "$here/ci_script.py" "$3" "${4:-0}" >"$work/$1.json" || fail "no script for $3"
    python3 "$here/fake-ci.py" --script "$work/$1.json" --log "$work/$1.log" \
        --port-file "$work/$1.port" --address "$2" --lifetime 150 &
    pids+=($!)
    wait_for 10 test -s "$work/$1.port"
}

start_service() {
    /usr/bin/python3 "$here/fake_service.py" "$work/service.log" "$@" >"$work/service.ready" &
    pids+=($!)
    wait_for 10 grep -q ready "$work/service.ready"
}

# settings SOURCE [KEY=VALUE...]: the settings file, api= the fake's, the token 0600.
settings() {
    local source=$1
    shift
    mkdir -p "$work/config/korvanel"
    printf '%s\n' "$token" >"$work/config/korvanel/token"
    chmod 600 "$work/config/korvanel/token"
    {
        echo "[watch]"
        echo "source=$source"
        [[ $source == jenkins:* ]] || echo "api=http://127.0.0.1:$(cat "$work/ci.port")"
        echo "token_file=token"
        echo "interval_s=10"
        printf '%s\n' "$@"
        echo "[people]"
        echo "Alice@Example.org=alice"
        echo "bob-gh=bob"
    } >"$work/config/korvanel/korvanel.conf"
}

start_watch() {
    XDG_CONFIG_HOME=$work/config "$korvanel" --watch "$@" >"$work/out" 2>"$work/err" &
    watch_pid=$!
    pids+=($watch_pid)
}

requests() { [ -f "$work/ci.log" ] && wc -l <"$work/ci.log" || echo 0; }
at_least_requests() { [ "$(requests)" -ge "$1" ]; }
said() { grep -qF -- "$1" "$work/out" 2>/dev/null; }
said_err() { grep -qF -- "$1" "$work/err" 2>/dev/null; }
calls() { [ -f "$work/service.log" ] && wc -l <"$work/service.log" || echo 0; }
at_least_calls() { [ "$(calls)" -ge "$1" ]; }

# end_watch SIGNAL STATUS: the watch ends by it, as the signal ends a program.
end_watch() {
    kill -s "$1" "$watch_pid"
    local status=0
    wait "$watch_pid" || status=$?
    [ "$status" = "$2" ] || fail "ended with $status after SIG$1, not $2"
}

# The fake's log: the requests' times, one at a time, never sooner than `least` apart.
check_log() {
    python3 - "$work/ci.log" "$token" "$@" <<'PY' || fail "the fake CI's log"
import json, sys
log, token, *rules = sys.argv[1:]
entries = [json.loads(line) for line in open(log)]
gaps = dict(rule.split("=", 1) for rule in rules)
for i, entry in enumerate(entries):
    auth = entry["headers"].get("Authorization") or entry["headers"].get("PRIVATE-TOKEN")
    want = gaps.get("auth", "Bearer " + token)
    if want != "none" and auth != want:
        sys.exit("request %d carried %r" % (i, auth))
    if i and "end" in entries[i - 1] and entry["start"] < entries[i - 1]["end"] - 0.05:
        sys.exit("requests %d and %d overlap" % (i - 1, i))
    least = float(gaps.get(str(i), gaps.get("least", "0")))
    if i and entry["start"] - entries[i - 1]["start"] < least - 0.3:
        sys.exit("request %d came %.2f s after the one before, sooner than %s"
                 % (i, entry["start"] - entries[i - 1]["start"], least))
PY
}

# Nothing of the token outside the request headers: not in argv, not on stdout or stderr.
check_token_hidden() {
    tr '\0' ' ' <"/proc/$watch_pid/cmdline" | grep -qF "$token" && fail "the token is in argv"
    grep -qF "$token" "$work/out" "$work/err" && fail "the token was printed"
    return 0
}

# No socket of the watch's own listens.
check_no_listener() {
    local inode
    for inode in $(find "/proc/$watch_pid/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null |
        sed 's/socket:\[\(.*\)\]/\1/'); do
        awk -v inode="$inode" '$4 == "0A" && $10 == inode { found = 1 } END { exit !found }' \
            /proc/net/tcp /proc/net/tcp6 && fail "the watch listens on a TCP socket"
    done
    return 0
}

case $case in
green_red)
    start_ci ci 127.0.0.1 green_red
    start_service
    settings github:acme/widgets
    start_watch
    wait_for 20 said '"CI" passes (run 41)'
    wait_for 25 said '"CI" run 42 failed (commit 0000000 by alice@example.org): aiming at alice, 1 shot'
    wait_for 5 at_least_calls 2
    # The shot within a tick of the red answer.
    python3 - "$work/ci.log" "$work/service.log" <<'PY' || fail "the service's calls"
import json, sys, time
calls = [json.loads(line) for line in open(sys.argv[2])]
assert [(c["method"], c["arg"], c["answer"]) for c in calls] == [
    ("Aim", "alice", "ok"), ("Fire", 1, "ok")], calls
PY
    check_token_hidden
    check_no_listener
    # The third poll sends the second ETag; nothing more is fired.
    wait_for 25 at_least_requests 4
    [ "$(calls)" = 2 ] || fail "more calls than one aim and one shot"
    python3 - "$work/ci.log" <<'PY' || fail "If-None-Match"
import json, sys
entries = [json.loads(line) for line in open(sys.argv[1])]
sent = [e["headers"].get("If-None-Match") for e in entries[:3]]
assert sent == [None, '"e1"', '"e2"'], sent
for e in entries:
    assert e["headers"]["Accept"] == "application/vnd.github+json"
    assert e["headers"]["X-GitHub-Api-Version"] == "2022-11-28"
    assert e["headers"]["User-Agent"].startswith("korvanel/")
PY
    check_log least=9.7
    end_watch TERM 143
    ;;
failing_start)
    start_ci ci 127.0.0.1 failing_start
    start_service
    settings github:acme/widgets
    start_watch
    wait_for 40 at_least_requests 3
    said '"CI" is failing since run 41 (before this watch began)' || fail "the first line"
    [ "$(calls)" = 0 ] || fail "a failure already there was fired at"
    [ "$(wc -l <"$work/out")" = 1 ] || fail "more than the first line"
    check_log least=9.7
    end_watch INT 130
    ;;
token_mode)
    start_ci ci 127.0.0.1 green_red
    settings github:acme/widgets
    chmod 644 "$work/config/korvanel/token"
    start_watch
    status=0
    wait "$watch_pid" || status=$?
    [ "$status" = 10 ] || fail "a token file others may read ended with $status"
    said_err "$work/config/korvanel/token: not taken as the token file: it has mode 0644" ||
        fail "the line names neither the file nor its mode"
    sleep 1
    [ "$(requests)" = 0 ] || fail "a request was sent"
    ;;
unauthorised | not_found)
    start_ci ci 127.0.0.1 "$case"
    settings github:acme/widgets
    start_watch
    status=0
    wait "$watch_pid" || status=$?
    [ "$status" = 18 ] || fail "ended with $status, not 18"
    code=401
    [ "$case" = not_found ] && code=404
    said "github:acme/widgets main: the CI refuses the watch (HTTP $code" || fail "the line"
    ;;
redirect)
    start_ci ci2 127.0.0.2 green_red
    start_ci ci 127.0.0.1 redirect "$(cat "$work/ci2.port")"
    settings github:acme/widgets
    start_watch
    wait_for 20 said "the CI moved to http://127.0.0.2:$(cat "$work/ci2.port")/repos/acme/widgets/actions/runs, another origin, not followed"
    sleep 1
    [ ! -s "$work/ci2.log" ] || fail "the other origin was asked"
    end_watch TERM 143
    ;;
busy)
    start_ci ci 127.0.0.1 busy
    start_service busy 2
    settings github:acme/widgets
    start_watch
    wait_for 40 at_least_calls 4
    sleep 3
    python3 - "$work/service.log" <<'PY' || fail "the service's calls"
import json, sys
calls = [(c["method"], c["arg"], c["answer"]) for c in map(json.loads, open(sys.argv[1]))]
assert calls == [("Aim", "alice", "Busy"), ("Aim", "alice", "Busy"), ("Aim", "alice", "ok"),
                 ("Fire", 1, "ok")], calls
PY
    end_watch TERM 143
    ;;
nolauncher)
    start_ci ci 127.0.0.1 busy
    start_service nolauncher
    settings github:acme/widgets
    start_watch
    wait_for 40 said_err "the shot at alice was not taken: no launcher is plugged in; dropped, the watch goes on"
    wait_for 25 at_least_requests 3
    [ "$(calls)" = 1 ] || fail "a dropped shot was tried again"
    end_watch HUP 129
    ;;
own_service)
    # Nobody serves the name and nothing can start it: the watch starts korvanel --service.
    start_ci ci 127.0.0.1 busy
    settings github:acme/widgets
    start_watch
    child() { pgrep -P "$watch_pid" -f -- '--service' >/dev/null; }
    wait_for 20 child
    child_pid=$(pgrep -P "$watch_pid" -f -- '--service')
    wait_for 40 said "aiming at alice, 1 shot"
    # Its service has no launcher here: the shot is said and dropped.
    wait_for 20 said_err "the shot at alice was not taken"
    end_watch TERM 143
    ! kill -0 "$child_pid" 2>/dev/null || fail "the service it started outlived it"
    ;;
hang)
    start_ci ci 127.0.0.1 hang
    settings github:acme/widgets
    start_watch
    wait_for 30 said "1 poll refused (no whole answer within 20 s): next try in 10 s"
    wait_for 20 said '"CI" passes (run 41)'
    check_log 1=29.7
    end_watch TERM 143
    ;;
hostile)
    start_ci ci 127.0.0.1 hostile
    start_service
    settings github:acme/widgets
    # Under AddressSanitizer freed memory waits in its quarantine: reused at once here, as
    # the allocator of a plain build reuses it, so that RSS tells what the watch holds.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0 start_watch
    wait_for 20 said '"CI" passes (run 41)'
    rss() { awk '/^VmRSS/ { print $2 }' "/proc/$watch_pid/status"; }
    before=$(rss)
    wait_for 20 said "1 poll refused (an answer larger than 4 MiB, cut off)"
    wait_for 20 said "2 polls refused (an answer the watch cannot read): next try in 20 s"
    wait_for 30 said "the CI answers again"
    wait_for 5 said 'run 42 failed'
    after=$(rss)
    [ $((after - before)) -lt 5120 ] || fail "RSS grew from $before kB to $after kB"
    grep -F 'run 42 failed' "$work/out" | grep -q $'[\x01-\x1f\x7f]' && fail "a control character was printed"
    said '"CI\x1b]0;owned\x07" run 42 failed (commit 0000000 by evil\x1b[2J@example.org\x0a)' ||
        fail "the hostile names were not escaped as expected"
    end_watch TERM 143
    ;;
rate_limit)
    start_ci ci 127.0.0.1 rate_limit
    settings github:acme/widgets
    start_watch
    wait_for 30 at_least_requests 3
    said "1 poll refused (HTTP 403): next try in" || fail "the rate limit's line"
    said "2 polls refused (HTTP 429): next try in 3 s" || fail "retry-after's line"
    check_log 1=11 2=2.9
    end_watch TERM 143
    ;;
unmapped)
    start_ci ci 127.0.0.1 unmapped
    start_service
    settings github:acme/widgets fallback=desk
    start_watch
    wait_for 40 said "nobody in [people] for carl@example.org: aiming at desk, 1 shot"
    wait_for 5 at_least_calls 2
    grep -q '"arg": "desk"' "$work/service.log" || fail "the fallback was not aimed at"
    end_watch TERM 143
    ;;
blame_all)
    start_ci ci 127.0.0.1 blame_all
    start_service
    settings github:acme/widgets blame=all max_people=2
    start_watch
    wait_for 40 said "by alice@example.org, bob@example.org): aiming at alice, 1 shot, then bob, 1 shot"
    wait_for 5 at_least_calls 4
    grep -q '"/repos/acme/widgets/compare/' "$work/ci.log" || fail "no comparison was asked"
    grep -q dependabot "$work/service.log" && fail "a bot was aimed at"
    end_watch TERM 143
    ;;
gitlab)
    start_ci ci 127.0.0.1 gitlab
    start_service
    settings gitlab:acme/widgets
    start_watch
    wait_for 40 said '"pipeline" run 42 failed (commit 0000000 by alice@example.org): aiming at alice, 1 shot'
    check_log "auth=$token"
    grep -q '"/projects/acme%2Fwidgets/repository/commits/' "$work/ci.log" || fail "no commit asked"
    grep -q 'If-None-Match' "$work/ci.log" && fail "GitLab was sent If-None-Match"
    end_watch TERM 143
    ;;
jenkins)
    start_ci ci 127.0.0.1 jenkins
    start_service
    token="me:$RANDOM$RANDOM"
    settings "jenkins:http://127.0.0.1:$(cat "$work/ci.port")/job/widgets"
    start_watch
    wait_for 40 said '"build" run 42 failed (commit abcdef1 by alice@example.org): aiming at alice, 1 shot'
    check_log "auth=Basic $(printf '%s' "$token" | base64)"
    grep -q '"/job/widgets/api/json?tree=' "$work/ci.log" || fail "the job's API was not asked"
    end_watch TERM 143
    ;;
gitlab_all)
    # blame=all: the commits from the last green pipeline's to the failing one's, newest first.
    start_ci ci 127.0.0.1 gitlab_all
    start_service
    settings gitlab:acme/widgets blame=all
    start_watch
    wait_for 40 said '"pipeline" run 42 failed (commit 0000000 by alice@example.org, bob@example.org): nobody in [people] for bob@example.org: aiming at alice, 1 shot'
    grep -qF "\"/projects/acme%2Fwidgets/repository/compare?from=$(printf '%040x' 41)&to=$(printf '%040x' 42)\"" "$work/ci.log" ||
        fail "the comparison was not asked from the green head to the red one"
    end_watch TERM 143
    ;;
jenkins_all)
    # blame=all: the build's culprits, each looked up by login, the first two of them.
    start_ci ci 127.0.0.1 jenkins_all
    start_service
    token="me:$RANDOM"
    settings "jenkins:http://127.0.0.1:$(cat "$work/ci.port")/job/widgets" blame=all max_people=2 fallback=desk
    start_watch
    wait_for 40 said '"build" run 42 failed (by carl-j, bob-gh): nobody in [people] for carl-j: aiming at bob, 1 shot, then desk, 1 shot'
    wait_for 5 at_least_calls 4
    grep -q '"arg": "alice"' "$work/service.log" && fail "a third culprit was aimed at"
    end_watch TERM 143
    ;;
*)
    fail "no such case"
    ;;
esac
echo "ok: $case"
