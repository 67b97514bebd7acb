#!/bin/bash
# korvanel --service on a private session bus (dbus-daemon --session), against the moving
# launcher, calibrated as it really moves. Cases (arguments: some of them, default all):
# - aim_at: AimAt ends on its target with an empty reply; GetAll then knows the position and
#   the port, Busy is announced true, then false, and --list says the service serves the
#   launcher (0);
# - busy: calls while an action runs are refused at once (Busy), bad ones BadArgument whatever
#   runs, with the message the command line says; the running action goes on undisturbed;
# - stop_call: Stop from another connection ends the running call with Stopped, at once;
# - caller_killed: the caller of a running aim killed with SIGKILL: the launcher stops within a
#   tick or two, and the next caller is served;
# - unplugged: the launcher unplugged in the middle of a call: NoLauncher, nothing more sent;
#   with none plugged in, NoLauncher with the command line's line; plugged in again, the next
#   call homes and is served;
# - service_signals: SIGTERM, SIGINT or SIGHUP to the service in the middle of an aim: the stop
#   goes out before the launcher is let go, the service ends by the signal, and the caller
#   hears Stopped or nothing;
# - bus_gone: the bus daemon killed with SIGKILL in the middle of a chain (an aim, shots, an
#   aim): the stop goes out within a tick or so, nothing moves or fires after it, and
#   korvanel --service ends with 17 and the line that says so; the next case gets a new bus;
# - hand_off: chains from the command line while the service owns the name end with the
#   status and the lines of the same runs alone; one waits its turn behind another caller's
#   action and says so once; SIGINT or SIGHUP to one waiting ends it by the signal and sends
#   nothing (the other caller's action goes on to its end), SIGINT or SIGTERM to one running
#   stops the launcher; a target goes where the command's settings put it, another span than
#   the service's is refused; a second --service exits 17 naming the owner; a Python program
#   owning the name (replying at once, never, or Busy) is handed nothing: 17, naming it;
# - hand_off_calibrate: --calibrate --targets handed to the service prints where the service
#   kept the times and shows them; into a read-only file, 15 and the times measured;
# - stop_refused, window_stop_refused: a chain handed to the service, or to the window, whose
#   stop after the shot the launcher does not take: 14 and the line of a stop never sent;
# - stop_unanswered: Ctrl+C to a command whose chain the service (stopped with SIGSTOP) carries
#   out: 130, and the line that the launcher may still be moving;
# - activation: a bus whose service folder holds korvanel's service file starts
#   korvanel --service --idle-exit 600 on the first call, which it serves;
# - idle_exit: korvanel --service --idle-exit 3 ends with 0 some 3 s after its last action
#   (the final stop last, the launcher let go), not while an action runs nor while the hand-off
#   that asked for one is paused (SIGSTOP) for longer than the wait;
# - idle_activation: with korvanel's service file, its wait cut to 3 s: the service the first
#   call started ends by itself, a call right after starts the next, and calls without a
#   break across that one's end are all answered, by it or by the one they start;
# - no_network: the service holds no TCP, UDP or raw socket and listens on no unix socket;
# - flood: 1000 calls at once from 10 connections: one action, every other call refused while
#   it runs, the service still answers, its memory much the same;
# - flood_timing: an aim with 200 calls in flight (GetAll, Calibrated, an unknown target) and an
#   8 MiB settings file lands as well as the same aim with none, and Stop from another
#   connection still stops the launcher at once;
# - window (bus-window.sh): korvanel with its window under Xvfb owns the name; a chain from the
#   command line handed to it ends on target with 0; an arrow at the window in the middle of a
#   call ends it with Stopped and then drives; SIGTERM to the window in the middle of a call
#   stops the launcher, then the caller hears Stopped.
# - take_over, take_over_running, timed_turn, timed_signals, window_after_timed
#   (bus-take-over.sh): the window and the timed form
#   take the launcher from the service, and it takes it back.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/positions.sh"
source "$(dirname "$0")/bus-window.sh"
source "$(dirname "$0")/bus-take-over.sh"
source "$(dirname "$0")/bus-config.sh"

here=$(cd "$(dirname "$0")" && pwd)
client=$here/bus_client.py
service_file_in=$here/../../../packaging/dbus/io.github.korvanel.Korvanel1.service.in
# Debian's own, which scripts/deps.sh installs with python3-dbus and python3-gi.
python=/usr/bin/python3
bus_name=io.github.korvanel.Korvanel1
bus_path=/io/github/korvanel/Korvanel1
error_prefix=$bus_name.Error.

# Short enough for a few actions a case; the tilt slow enough for the aim's tolerance on a busy
# machine's emulated CPUs (see aiming.sh). The service and every chain share these settings.
bus_travel=3000,3000,2400,2000
calibrated_settings "$bus_travel"

# A Run call of some 8 s from the corner, ending at 260,40: long enough for what a case does
# meanwhile.
long_chain='[["--aim", "260,40", "--aim", "10,5", "--aim", "260,40"]]'

# --- the bus ---

bus_pid=""
# start_bus: a private session bus for the scenario; its address exported.
start_bus() {
    [ -z "$bus_pid" ] || return 0
    dbus-daemon --session --nofork --print-address >"$work/bus.address" 2>"$work/bus.stderr" &
    bus_pid=$!
    helper_pids+=("$bus_pid")
    wait_until 20 "the session bus to give its address" grep -q '^unix:' "$work/bus.address"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")
    export DBUS_SESSION_BUS_ADDRESS
    step "session bus at $DBUS_SESSION_BUS_ADDRESS"
}

bus_daemon() {
    timeout 20 gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method "org.freedesktop.DBus.$1" "${@:2}"
}
name_owned() { [ "$(bus_daemon NameHasOwner "$bus_name")" = "(true,)" ]; }
name_free() { [ "$(bus_daemon NameHasOwner "$bus_name")" = "(false,)" ]; }
# owner_pid: the pid of the process that owns korvanel's name.
owner_pid() { bus_daemon GetConnectionUnixProcessID "$bus_name" | sed -n 's/^(uint32 \([0-9]*\),)$/\1/p'; }

# gdbus_call METHOD ARGS...: a call to korvanel's object through gdbus; its output.
gdbus_call() {
    timeout 30 gdbus call --session --dest "$bus_name" --object-path "$bus_path" --method "$@"
}

# read_properties: GetAll; sets props (as gdbus prints them), prop_busy, prop_calibrated,
# prop_launcher, prop_known, prop_pan and prop_tilt.
read_properties() {
    props=$(gdbus_call org.freedesktop.DBus.Properties.GetAll "$bus_name") ||
        fail "GetAll was not answered: $props"
    local busy="'Busy': <(true|false)>" calibrated="'Calibrated': <(true|false)>"
    local launcher="'Launcher': <'([^']*)'>" position="'Position': <\((true|false), ([^,]+), ([^)]+)\)>"
    [[ $props =~ $busy ]] || fail "no Busy in $props"
    prop_busy=${BASH_REMATCH[1]}
    [[ $props =~ $calibrated ]] || fail "no Calibrated in $props"
    prop_calibrated=${BASH_REMATCH[1]}
    [[ $props =~ $launcher ]] || fail "no Launcher in $props"
    prop_launcher=${BASH_REMATCH[1]}
    [[ $props =~ $position ]] || fail "no Position in $props"
    prop_known=${BASH_REMATCH[1]} prop_pan=${BASH_REMATCH[2]} prop_tilt=${BASH_REMATCH[3]}
}

# --- the service ---

service_pid=""
service_count=0
# What start_service and start_bus_window set in korvanel's environment besides, and the
# options start_service gives after --service.
service_env=()
window_env=()
service_args=()
# start_service: korvanel --service on the bus, SIGINT and SIGTERM at their defaults, its stderr
# in $work/service-N.stderr; returns once it owns the name.
start_service() {
    start_bus
    service_count=$((service_count + 1))
    service_stderr=$work/service-$service_count.stderr
    step "korvanel --service ${service_args[*]}"
    env --default-signal=INT,TERM "${service_env[@]}" "$KORVANEL" --service "${service_args[@]}" \
        2>"$service_stderr" &
    service_pid=$!
    helper_pids+=("$service_pid")
    wait_until 30 "korvanel --service to own $bus_name" name_owned
    [ "$(owner_pid)" = "$service_pid" ] || fail "$bus_name is owned by $(owner_pid), not $service_pid"
}
ensure_service() { [ -n "$service_pid" ] || start_service; }
# end_service SIGNAL: SIGNAL to the service; returns once it has ended and the name is free,
# with service_status set.
end_service() {
    kill -"$1" "$service_pid"
    wait_until 30 "korvanel --service to end after SIG$1" process_ended "$service_pid"
    wait "$service_pid"
    service_status=$?
    service_pid=""
    wait_until 10 "$bus_name to be free" name_free
}
# no_service: the service, if it runs, ended as SIGTERM ends it.
no_service() {
    [ -n "$service_pid" ] || return 0
    end_service TERM
    [ "$service_status" = 143 ] ||
        fail "korvanel --service ended with status $service_status after SIGTERM, expected 143"
}

# plug NAME PAN TILT [OPTION...]: the moving launcher NAME at PAN and TILT percent, and once a
# service runs, claimed by it.
plug() {
    local name=$1
    start_moving_launcher "$name" "$2" "$3" "$bus_travel" "${@:4}"
    wait_for_node 1941 8021 >/dev/null || exit 1
    [ -z "$service_pid" ] || wait_until 30 "the service to open launcher $name" logged 1 "$name" open
}

# --- callers ---

declare -A call_pid=()
# start_call LABEL METHOD SIGNATURE ARGS [METHOD SIGNATURE ARGS...]: bus_client.py's calls in the
# background, one after the other; their answers in $work/LABEL.answers.
start_call() {
    local label=$1
    shift
    "$python" "$client" call "$@" >"$work/$label.answers" 2>"$work/$label.stderr" &
    call_pid[$label]=$!
    helper_pids+=("${call_pid[$label]}")
}
# wait_call LABEL SECONDS: until its calls are answered.
wait_call() {
    wait_until "$2" "the calls of $1 to be answered" process_ended "${call_pid[$1]}"
    wait "${call_pid[$1]}" || fail "bus_client.py call ($1) failed: $(cat "$work/$1.stderr")"
    unset "call_pid[$1]"
}
# start_call_after LABEL METHOD SIGNATURE ARGS...: start_call, the calls made only at go LABEL;
# returns once the client is connected.
start_call_after() {
    local label=$1
    shift
    rm -f "$work/$label.go"
    start_call "$label" --after "$work/$label.go" "$@"
    wait_until 60 "the client $label to be ready" grep -q '"event":"ready"' "$work/$label.answers"
}
go() { touch "$work/$1.go"; }
# bus_calls LABEL SECONDS METHOD SIGNATURE ARGS...: start_call, then wait_call.
bus_calls() {
    local label=$1 seconds=$2
    shift 2
    start_call "$label" "$@"
    wait_call "$label" "$seconds"
}
# answer LABEL N: the Nth answer of LABEL: "reply JSON", korvanel's error without its prefix, or
# another error's full name.
answer() {
    answer_line "$1" "$2" | jq -r --arg p "$error_prefix" '
        if has("error") then (if (.error | startswith($p)) then .error[($p | length):] else .error end)
        else "reply " + (.reply | tojson) end'
}
answer_line() { grep '"method":' "$work/$1.answers" | sed -n "$2p"; }
answer_message() { answer_line "$1" "$2" | jq -r '.message'; }
answer_field() { answer_line "$1" "$2" | jq -r ".$3"; }
# answer_ms LABEL N: how long the Nth call took to be answered.
answer_ms() { answer_line "$1" "$2" | jq -r '(.answered - .sent) * 1000 | floor'; }
# expect_answer LABEL N EXPECTED: the Nth answer of LABEL is EXPECTED (see answer).
expect_answer() {
    local got
    got=$(answer "$1" "$2")
    [ "$got" = "$3" ] || fail "call $2 of $1 was answered '$got', expected '$3': $(answer_line "$1" "$2")"
}

# start_monitor LABEL: every PropertiesChanged, in $work/LABEL.signals; returns once it listens.
start_monitor() {
    "$python" "$client" monitor >"$work/$1.signals" 2>"$work/$1.monitor-stderr" &
    monitor_pid=$!
    helper_pids+=("$monitor_pid")
    wait_until 30 "the monitor to listen" grep -q '"event":"ready"' "$work/$1.signals"
}
# announced LABEL PROPERTY: each value of PROPERTY announced, one a line: "TIME VALUE".
announced() {
    jq -r --arg p "$2" 'select(.event == "changed" and (.changed | has($p))) |
        "\(.t) \(.changed[$p] | tojson)"' "$work/$1.signals"
}

# --- the launcher ---

# moves_after NAME COUNT: an output report after the first COUNT holds a direction.
moves_after() { commands "$1" | tail -n +"$(($2 + 1))" | grep -qv '^00$'; }
sent_count() { commands "$1" | wc -l; }
# stop_after NAME TIME: the time of the first stop launcher NAME got at TIME or later; fails
# when there is none.
stop_after() {
    timed_commands "$1" | awk -v s="$2" '$1 >= s && $2 == "00" { print $1; found = 1; exit }
        END { exit !found }'
}
has_stop_after() { stop_after "$@" >/dev/null; }
# expect_stop_within NAME SINCE WHAT MS: launcher NAME got a stop at most MS after SINCE, when
# WHAT happened; sets stop_at and stop_ms.
expect_stop_within() {
    stop_at=$(stop_after "$1" "$2") || fail "no stop to launcher $1 after $3: $(timed_commands "$1" | xargs)"
    stop_ms=$(ms_between "$2" "$stop_at")
    step "the stop went out $stop_ms ms after $3"
    expect_between "ms from $3 to the stop" "$stop_ms" 0 "$4"
}
# expect_still NAME: launcher NAME is where it was half a second ago.
expect_still() {
    launcher_position "$1"
    local pan=$position_pan tilt=$position_tilt
    sleep 0.5
    expect_position "$1" "$pan" "$tilt" 0
}

# --- cases ---

case_aim_at() {
    ensure_service
    plug aim 10 10
    start_monitor aim
    step "AimAt(200, 30)"
    bus_calls aim 60 AimAt dd '[200, 30]'
    expect_answer aim 1 "reply []"
    step "answered after $(answer_ms aim 1) ms; sent: $(commands aim | xargs)"
    expect_stopped_last aim
    expect_withheld_at_stops aim
    [ "$(shots_fired aim)" = 0 ] || fail "an aim fired"
    expect_aimed aim 200 30
    read_properties
    step "GetAll: $props"
    [ "$prop_busy $prop_calibrated $prop_known" = "false true true" ] ||
        fail "after the aim GetAll says Busy $prop_busy, Calibrated $prop_calibrated, position known $prop_known"
    [ "$prop_launcher" = "Launcher: ready, port korvanel-virtual-launcher" ] || fail "Launcher is '$prop_launcher'"
    [[ $props == *"'Port': <'korvanel-virtual-launcher'>"* ]] || fail "no Port of the launcher in $props"
    # The list says who holds the launcher, and that it can be driven through it.
    run_korvanel 60 --list >"$work/list.out"
    step "korvanel --list: $(cat "$work/list.out")"
    expect_status 0
    grep -qF "served by korvanel (process $service_pid, korvanel --service)" "$work/list.out" ||
        fail "the service's launcher is not listed as served by it"
    expect_near "Position's pan (degrees)" "$prop_pan" 200 "$(awk 'BEGIN { print 270 * 0.015 }')"
    expect_near "Position's tilt (degrees)" "$prop_tilt" 30 "$(awk 'BEGIN { print 45 * 0.015 }')"
    # Busy false goes out after the reply.
    wait_until 10 "Busy false to be announced" grep -q '"Busy":false' "$work/aim.signals"
    kill "$monitor_pid"
    local busy sent answered
    busy=$(announced aim Busy)
    step "Busy announced: $(tr '\n' ' ' <<<"$busy")"
    expect_lines "Busy as announced" "true
false" "$(cut -d' ' -f2 <<<"$busy")"
    sent=$(answer_field aim 1 sent) answered=$(answer_field aim 1 answered)
    awk -v s="$sent" -v a="$answered" -v t="$(head -n1 <<<"$busy" | cut -d' ' -f1)" \
        'BEGIN { exit !(t >= s && t <= a) }' ||
        fail "Busy true was announced at $(head -n1 <<<"$busy" | cut -d' ' -f1), not between the call ($sent) and its reply ($answered)"
    local last
    last=$(announced aim Position | tail -n1)
    step "the last Position announced: $last"
    [[ $last == *" [true,"* ]] || fail "the last Position announced is not known: $last"
    stop_launcher aim
}

# The command line's line for ARGS, without "korvanel: ": what a call refused for the same
# reason answers.
command_line_says() {
    run_korvanel 30 "$@"
    [ "$korvanel_status" = 10 ] || fail "korvanel $* ended with $korvanel_status, expected 10"
    sed 's/^korvanel: //' "$work/korvanel.stderr"
}

# The calls refused for their arguments whatever runs, and the messages they must get.
bad_calls=(AimAt dd '[NaN, 10]' Fire u '[0]' Run as '[["5000", "left"]]')
# expect_bad_answers LABEL FIRST: answers FIRST to FIRST+2 of LABEL are those of bad_calls.
expect_bad_answers() {
    local label=$1 first=$2 n
    for n in 0 1 2; do
        expect_answer "$label" $((first + n)) BadArgument
    done
    expect_lines "AimAt(nan, 10)'s message" "$nan_said" "$(answer_message "$label" "$first")"
    expect_lines "Fire(0)'s message" "$fire0_said" "$(answer_message "$label" $((first + 1)))"
    expect_lines "Run(5000 left)'s message" \
        "a timed run (MILLISECONDS WORD...) is not taken over the bus: run it with korvanel itself; nothing was sent" \
        "$(answer_message "$label" $((first + 2)))"
}

case_busy() {
    ensure_service
    nan_said=$(command_line_says --aim nan,10) || exit 1
    fire0_said=$(command_line_says --fire 0) || exit 1
    plug busy 0 0
    step "bad calls with nothing running"
    bus_calls idle 30 "${bad_calls[@]}"
    expect_bad_answers idle 1
    step "answered: $(answer_message idle 1) / $(answer_message idle 2)"
    expect_nothing_sent busy

    step "Run $long_chain, and other calls while it runs"
    start_call_after second AimAt dd '[10, 10]' Fire u '[1]' Home '' '[]' Run as '[["--fire"]]' \
        "${bad_calls[@]}"
    start_call first Run as "$long_chain"
    wait_until 30 "the first call to move the launcher" moves_after busy 0
    go second
    wait_call second 30
    local n
    for n in 1 2 3 4; do
        expect_answer second "$n" Busy
    done
    expect_lines "Busy's message" "another action is being carried out; nothing was sent" \
        "$(answer_message second 1)"
    expect_bad_answers second 5
    local took
    took=$(for n in 1 2 3 4 5 6 7; do answer_ms second "$n"; done | xargs)
    step "refused after $took ms"
    for n in $took; do
        [ "$n" -lt 1000 ] || fail "calls while busy were refused after $took ms, not at once"
    done
    wait_call first 60
    expect_answer first 1 "reply [3]"
    awk -v a="$(answer_field first 1 answered)" -v b="$(answer_field second 7 answered)" \
        'BEGIN { exit !(b < a) }' || fail "the calls made while the first ran were answered after it ended"
    step "sent: $(commands busy | xargs)"
    [ "$(shots_fired busy)" = 0 ] || fail "a refused Fire went out"
    expect_stopped_last busy
    expect_withheld_at_stops busy
    expect_aimed busy 260 40
    local count
    count=$(sent_count busy)
    sleep 0.5 # a refused call that had got through would be driving the launcher by now
    [ "$(sent_count busy)" = "$count" ] ||
        fail "the launcher got more after the first call: $(commands busy | tail -n +"$((count + 1))" | xargs)"
    stop_launcher busy
}

case_stop_call() {
    ensure_service
    plug stopped 0 0
    start_call_after stopper Stop '' '[]'
    start_call long AimAt dd '[260, 40]'
    wait_until 30 "the aim to move the launcher" moves_after stopped 0
    sleep 0.3
    go stopper
    wait_call stopper 30
    expect_answer stopper 1 "reply []"
    local asked
    asked=$(answer_field stopper 1 sent)
    step "Stop answered after $(answer_ms stopper 1) ms"
    [ "$(answer_ms stopper 1)" -lt 1000 ] || fail "Stop took $(answer_ms stopper 1) ms to be answered"
    wait_call long 30
    expect_answer long 1 Stopped
    expect_lines "Stopped's message" "the action was stopped: another program asked korvanel to stop" \
        "$(answer_message long 1)"
    expect_stop_within stopped "$asked" Stop 150
    expect_stopped_last stopped
    expect_still stopped
    step "Stop with nothing running, then a call"
    local said
    said=$(gdbus_call "$bus_name.Stop") || fail "Stop was not answered: $said"
    [ "$said" = "()" ] || fail "Stop answered '$said'"
    expect_stopped_last stopped
    bus_calls after-stop 60 AimAt dd '[30, 10]'
    expect_answer after-stop 1 "reply []"
    expect_aimed stopped 30 10
    stop_launcher stopped
}

case_caller_killed() {
    ensure_service
    plug killed 0 0
    start_call doomed AimAt dd '[260, 40]'
    wait_until 30 "the aim to move the launcher" moves_after killed 0
    sleep 0.3
    local killed_at
    killed_at=$(now)
    kill -KILL "${call_pid[doomed]}"
    wait_until 5 "a stop after the caller was killed" has_stop_after killed "$killed_at"
    # A tick (50 ms) or two, and what /proc/uptime's hundredths and the emulated CPUs add.
    expect_stop_within killed "$killed_at" "SIGKILL to the caller" 150
    wait "${call_pid[doomed]}"
    unset "call_pid[doomed]"
    expect_stopped_last killed
    expect_still killed
    read_properties
    [ "$prop_busy" = false ] || fail "still Busy after the caller went: $props"
    step "the next caller"
    bus_calls next 60 AimAt dd '[30, 10]'
    expect_answer next 1 "reply []"
    expect_aimed killed 30 10
    stop_launcher killed
}

case_unplugged() {
    ensure_service
    plug unplugged 0 0
    start_call lost AimAt dd '[260, 40]'
    wait_until 30 "the aim to move the launcher" moves_after unplugged 0
    sleep 0.3
    step "unplug"
    kill -USR1 "${launcher_pid[unplugged]}"
    wait_until 10 "the launcher to go" logged 1 unplugged unplug
    wait_call lost 30
    expect_answer lost 1 NoLauncher
    expect_lines "NoLauncher's message" "the launcher went away before the actions were done" \
        "$(answer_message lost 1)"
    read_properties
    step "GetAll with no launcher: $props"
    [ "$prop_launcher $prop_known $prop_busy" = "Launcher: none false false" ] ||
        fail "with the launcher gone GetAll says: $props"
    step "a call with none plugged in, and the same chain alone"
    korvanel_as=(env -u DBUS_SESSION_BUS_ADDRESS)
    run_korvanel 60 --aim 30,10
    korvanel_as=()
    [ "$korvanel_status" = 16 ] || fail "korvanel --aim 30,10 alone ended with $korvanel_status, expected 16"
    bus_calls none 30 AimAt dd '[30, 10]'
    expect_answer none 1 NoLauncher
    expect_lines "NoLauncher's message with none plugged in" \
        "$(sed 's/^korvanel: //' "$work/korvanel.stderr")" "$(answer_message none 1)"
    step "plug in again"
    kill -USR1 "${launcher_pid[unplugged]}"
    wait_until 10 "the launcher to come back" logged 2 unplugged plug
    wait_until 30 "the service to open it again" logged 2 unplugged open
    read_properties
    [ "$prop_launcher $prop_known" = "Launcher: ready, port korvanel-virtual-launcher false" ] ||
        fail "with the launcher back GetAll says: $props"
    # Nothing but a stop from the unplug to the next call.
    local after
    after=$(awk '/"event":"unplug"/ { gone = 1 } gone && /"event":"output"/' "$work/unplugged.log" |
        grep -v '"raw":"000000000000000000"')
    [ -z "$after" ] || fail "the launcher got more after it was unplugged: $after"
    bus_calls back 60 AimAt dd '[30, 10]'
    expect_answer back 1 "reply []"
    # A launcher plugged in anew is homed: where it was is not known.
    awk '/"event":"plug"/ { plugs++ } plugs == 2 && /"event":"input".*"report":"8004/ { found = 1 }
         END { exit !found }' "$work/unplugged.log" || fail "the call after the replug did not home"
    expect_aimed unplugged 30 10
    stop_launcher unplugged
}

# Each row: the signal to the service in the middle of an aim | the status it ends with.
service_signals=("TERM|143" "INT|130" "HUP|129")

case_service_signals() {
    local row signal status
    for row in "${service_signals[@]}"; do
        IFS='|' read -r signal status <<<"$row"
        service_ends_by "$signal" "$status"
    done
}

# service_ends_by SIGNAL STATUS: SIGNAL to the service in the middle of an aim.
service_ends_by() {
    local signal=$1 status=$2 name=ended-$1 label=cut-$1
    ensure_service
    plug "$name" 0 0
    start_call "$label" AimAt dd '[260, 40]'
    wait_until 30 "the aim to move the launcher" moves_after "$name" 0
    sleep 0.3
    step "SIG$signal to the service"
    local signalled
    signalled=$(now)
    end_service "$signal"
    step "the service ended with $service_status"
    [ "$service_status" = "$status" ] ||
        fail "the service ended with $service_status after SIG$signal, expected $status"
    expect_stop_within "$name" "$signalled" "SIG$signal" 250
    expect_stopped_last "$name"
    # The stop, then the launcher let go for good: closed, and neither written to nor opened
    # again by the ending process.
    local after
    after=$(awk -v s="$stop_at" '/"event":"(output|open|close)"/ { t = $0; sub(/^\{"t":/, "", t)
        sub(/,.*/, "", t); e = $0; sub(/.*"event":"/, "", e); sub(/".*/, "", e)
        if (t + 0 > s + 0) printf "%s at %.1f ms; ", e, (t - s) * 1000 }' "$work/$name.log")
    step "after the stop: $after"
    [[ $after =~ ^close\ at\ [0-9.]+\ ms\;\ $ ]] ||
        fail "after the stop the launcher got: $after, not its close alone"
    wait_call "$label" 30
    local got
    got=$(answer "$label" 1)
    step "the caller got $got: $(answer_message "$label" 1)"
    case $got in
    Stopped)
        expect_lines "Stopped's message" "the action was stopped: korvanel is ending" \
            "$(answer_message "$label" 1)"
        ;;
    org.freedesktop.DBus.Error.NoReply) ;;
    *) fail "the caller got '$got', expected Stopped or NoReply" ;;
    esac
    launcher_position "$name"
    expect_between "pan where it stopped (%)" "$position_pan" 1 80
    expect_still "$name"
    stop_launcher "$name"
}

case_bus_gone() {
    ensure_service
    plug orphaned 0 0
    start_call orphan Run as '[["--aim", "260,40", "--fire", "3", "--aim", "10,5"]]'
    wait_until 30 "the chain to move the launcher" moves_after orphaned 0
    sleep 0.3
    local killed_at
    killed_at=$(now)
    kill -KILL "$bus_pid"
    wait_until 10 "korvanel --service to end without its bus" process_ended "$service_pid"
    wait "$service_pid"
    service_status=$?
    wait "$bus_pid"
    service_pid="" bus_pid=""
    # As for a caller killed: a tick or two, and the guest's clock and emulated CPUs.
    expect_stop_within orphaned "$killed_at" "SIGKILL to the bus daemon" 150
    local after
    after=$(timed_commands orphaned | awk -v s="$stop_at" '$1 >= s && $2 != "00"' | xargs)
    [ -z "$after" ] || fail "the launcher got more after the bus went: $after"
    [ "$(shots_fired orphaned)" = 0 ] || fail "the chain fired $(shots_fired orphaned) shots"
    [ "$service_status" = 17 ] || fail "korvanel --service ended with $service_status, expected 17"
    expect_lines "what the service said" \
        "korvanel: the session bus went away: nobody is left to serve; the launcher is stopped" \
        "$(cat "$service_stderr")"
    expect_still orphaned
    # Its call went with the bus: whatever the client makes of that, it ends.
    wait_until 30 "the caller to end" process_ended "${call_pid[orphan]}"
    unset "call_pid[orphan]"
    stop_launcher orphaned
}

waiting="korvanel: waiting for the action korvanel is carrying out for another program"

# ran: the last korvanel run's status and what it said, as "STATUS|LINES".
declare -A alone=()
ran() { echo "$korvanel_status|$(cat "$work/korvanel.stderr")"; }

# Each row: what the hand-off is doing when the signal comes (waiting for another caller's
# action, or running its own chain) | the signal | the status it ends with.
hand_off_signals=("waiting|INT|130" "waiting|HUP|129" "running|INT|130" "running|TERM|143")

# signal_hand_off STATE SIGNAL STATUS: on launcher "turn", a hand-off in STATE gets SIGNAL and
# ends with STATUS. Running its own chain, the launcher stops at once; only waiting its turn,
# it sends nothing: the other caller's action goes on to its end.
signal_hand_off() {
    local state=$1 signal=$2 status=$3 count label=ahead-$1-$2
    step "SIG$signal to a hand-off $state"
    count=$(sent_count turn)
    if [ "$state" = waiting ]; then
        start_call "$label" Run as "$long_chain"
        wait_until 30 "the other caller's action to move the launcher" moves_after turn "$count"
        start_korvanel --aim 10,10
        wait_until 30 "the hand-off to say it waits" grep -q waiting "$work/korvanel.stderr"
    else
        start_korvanel --aim 250,40 --aim 10,5
        wait_until 30 "the hand-off to move the launcher" moves_after turn "$count"
        sleep 0.3
    fi
    local signalled
    signalled=$(now)
    kill -"$signal" "$korvanel_pid"
    wait_korvanel 30
    expect_status "$status"
    if [ "$state" = waiting ]; then
        expect_lines "what the hand-off said" "$waiting" "$(cat "$work/korvanel.stderr")"
        wait_call "$label" 60
        expect_answer "$label" 1 "reply [3]"
        expect_aimed turn 260 40
    else
        expect_stop_within turn "$signalled" "SIG$signal" 250
        [ ! -s "$work/korvanel.stderr" ] || fail "the hand-off said: $(cat "$work/korvanel.stderr")"
    fi
    expect_stopped_last turn
    expect_still turn
}

case_hand_off() {
    no_service
    start_bus
    [ ! -e "$XDG_RUNTIME_DIR/bus" ] || fail "$XDG_RUNTIME_DIR/bus exists: the runs alone would find a bus"
    local -a rows=("--aim 200,30" "--aim nosuch" "--aim 10,10 --fire")
    local row failing="--aim 100,20 --fire"
    step "the runs alone, no bus named"
    korvanel_as=(env -u DBUS_SESSION_BUS_ADDRESS)
    plug alone 50 50
    for row in "${rows[@]}"; do
        # shellcheck disable=SC2086
        run_korvanel 60 $row
        alone[$row]=$(ran)
        step "alone: korvanel $row: ${alone[$row]}"
    done
    [ "$(shots_fired alone)" = 1 ] || fail "the runs alone fired $(shots_fired alone) shots"
    stop_launcher alone
    plug alone-blind 50 50 --no-end-stops
    # shellcheck disable=SC2086
    run_korvanel 60 $failing
    alone[$failing]=$(ran)
    step "alone, end stops that never show: korvanel $failing: ${alone[$failing]}"
    [ "$korvanel_status" = 13 ] || fail "korvanel $failing ended with $korvanel_status, expected 13"
    stop_launcher alone-blind
    korvanel_as=()

    start_service
    plug handed 50 50
    for row in "${rows[@]}"; do
        # shellcheck disable=SC2086
        run_korvanel 60 $row
        step "handed: korvanel $row: $(ran)"
        expect_lines "korvanel $row handed to the service (status|lines)" "${alone[$row]}" "$(ran)"
        case $row in
        "--aim 200,30")
            expect_aimed handed 200 30
            # The service carried it out: it knows where the launcher is.
            read_properties
            if ! { [ "$prop_known" = true ] && near "$prop_pan" 200 4 && near "$prop_tilt" 30 1; }; then
                fail "the service does not know the aim it was handed: $props"
            fi
            ;;
        "--aim 10,10 --fire") expect_aimed handed 10 10 ;;
        esac
    done
    [ "$(shots_fired handed)" = 1 ] || fail "the runs handed over fired $(shots_fired handed) shots"
    stop_launcher handed
    plug handed-blind 50 50 --no-end-stops
    # shellcheck disable=SC2086
    run_korvanel 60 $failing
    step "handed, end stops that never show: korvanel $failing: $(ran)"
    expect_lines "korvanel $failing handed to the service (status|lines)" "${alone[$failing]}" "$(ran)"
    [ "$(shots_fired handed-blind)" = 0 ] || fail "the failed chain fired"
    expect_stopped_last handed-blind
    stop_launcher handed-blind

    step "a hand-off while another caller's action runs"
    plug turn 0 0
    start_call ahead Run as "$long_chain"
    wait_until 30 "the other caller's action to move the launcher" moves_after turn 0
    start_korvanel --aim 10,10
    wait_until 30 "the hand-off to say it waits" grep -q waiting "$work/korvanel.stderr"
    wait_call ahead 60
    expect_answer ahead 1 "reply [3]"
    wait_korvanel 60
    expect_status 0
    expect_lines "what the waiting hand-off said" "$waiting" "$(cat "$work/korvanel.stderr")"
    expect_aimed turn 10 10

    local row state signal status
    for row in "${hand_off_signals[@]}"; do
        IFS='|' read -r state signal status <<<"$row"
        signal_hand_off "$state" "$signal" "$status"
    done
    read_properties
    [ "$prop_busy" = false ] || fail "still Busy after the hand-offs ended: $props"

    step "a hand-off goes by the command's own settings"
    # The service's file aims alice elsewhere than the command's, which is the same otherwise.
    local own=$work/own-config wide=$work/wide-config
    printf '%s\n' "[targets]" "alice=40,5" >>"$settings"
    mkdir -p "$own/korvanel" "$wide/korvanel"
    travel_section "$bus_travel" >"$own/korvanel/korvanel.conf"
    printf '%s\n' "[targets]" "alice=230,40" >>"$own/korvanel/korvanel.conf"
    korvanel_as=(env XDG_CONFIG_HOME="$own")
    run_korvanel 60 --aim alice
    expect_status 0
    [ ! -s "$work/korvanel.stderr" ] || fail "the hand-off said: $(cat "$work/korvanel.stderr")"
    expect_aimed turn 230 40
    # Another span than the service's: refused, nothing sent, as the launcher is in use.
    { travel_section "$bus_travel"; printf '%s\n' "[span]" "pan_degrees=300"; } >"$wide/korvanel/korvanel.conf"
    korvanel_as=(env XDG_CONFIG_HOME="$wide")
    count=$(sent_count turn)
    run_korvanel 60 --aim 100,20
    korvanel_as=()
    expect_status 12
    expect_lines "what a hand-off with another span said" \
        "korvanel: the launcher is driven by the korvanel that serves $bus_name (process $service_pid), which goes by another span than $wide/korvanel/korvanel.conf: the actions were not handed to it; nothing was sent" \
        "$(cat "$work/korvanel.stderr")"
    [ "$(sent_count turn)" = "$count" ] || fail "the refused hand-off sent $(commands turn | tail -n +"$((count + 1))" | xargs)"

    step "korvanel --service while one serves"
    count=$(sent_count turn)
    run_korvanel 30 --service
    expect_status 17
    expect_lines "what the second service said" \
        "korvanel: cannot serve $bus_name on the session bus: process $service_pid (korvanel) owns the name" \
        "$(cat "$work/korvanel.stderr")"
    [ "$(sent_count turn)" = "$count" ] ||
        fail "the second service sent $(commands turn | tail -n +"$((count + 1))" | xargs)"
    [ "$(owner_pid)" = "$service_pid" ] || fail "the name is no longer the first service's"

    # A program that is not korvanel owns the name: nothing is handed to it, whatever it would
    # answer, and the launcher is not opened behind its back.
    no_service
    local mode impostor
    for mode in ok silent busy; do
        step "the name owned by a Python program whose Run is $mode"
        "$python" "$client" own "$mode" >"$work/own-$mode.events" 2>"$work/own-$mode.stderr" &
        impostor=$!
        helper_pids+=("$impostor")
        wait_until 60 "the Python owner to own the name" grep -q '"event":"ready"' "$work/own-$mode.events"
        count=$(sent_count turn)
        run_korvanel 30 --aim 20,5
        expect_status 17
        expect_lines "what the hand-off to a Python owner said" \
            "korvanel: cannot hand the actions to $bus_name on the session bus: process $impostor (python3) owns the name, and it is not a korvanel of yours; the launcher was not opened behind its back" \
            "$(cat "$work/korvanel.stderr")"
        ! grep -q '"event":"called"' "$work/own-$mode.events" ||
            fail "the Python owner was called: $(cat "$work/own-$mode.events")"
        [ "$(sent_count turn)" = "$count" ] || fail "the launcher was sent $(commands turn | tail -n +"$((count + 1))" | xargs)"
        kill "$impostor"
        wait "$impostor" 2>/dev/null || true
        wait_until 10 "$bus_name to be free" name_free
    done
    stop_launcher turn
}

# --calibrate handed to the service says, as a run of its own does, what the service kept and
# where, and --targets after it shows those times; a file the service cannot write to ends it
# with 15 and the times measured.
case_hand_off_calibrate() {
    no_service
    local config=$XDG_CONFIG_HOME shared=$settings
    new_settings "[fire]" "shot_ms=3500"
    start_service
    plug kept 50 50
    run_korvanel 120 --calibrate --targets >"$work/korvanel.stdout"
    expect_status 0
    [ ! -s "$work/korvanel.stderr" ] || fail "the hand-off said: $(cat "$work/korvanel.stderr")"
    read_properties
    [ "$prop_calibrated" = true ] || fail "the service is not calibrated after the hand-off: $props"
    local section="travel korvanel-virtual-launcher" key measured kept="" shown=""
    for key in right_ms left_ms up_ms down_ms; do
        measured=$(settings_value "$section/$key") || exit 1
        kept+="${kept:+ }$key=$measured"
        shown+="${shown:+, }${key%_ms} $measured ms"
    done
    expect_lines "what the handed --calibrate --targets printed (Calibrated|Travel)" \
        "Calibrated: $kept, kept in $settings under [$section]|Travel:   korvanel-virtual-launcher: $shown" \
        "$(grep -E '^(Calibrated|Travel):' "$work/korvanel.stdout" | paste -sd'|')"

    step "a handed --calibrate into a read-only settings file"
    mount --bind "$settings" "$settings" && mount -o remount,bind,ro "$settings" ||
        fail "cannot make $settings read-only"
    run_korvanel 120 --calibrate >"$work/korvanel.stdout"
    umount "$settings" || fail "cannot unmount $settings"
    expect_status 15
    [ ! -s "$work/korvanel.stdout" ] || fail "it printed: $(cat "$work/korvanel.stdout")"
    grep -qE "^korvanel: $settings: cannot be written: it is read-only; the times measured, to put under \[$section\] by hand: right_ms=[0-9]+ left_ms=[0-9]+ up_ms=[0-9]+ down_ms=[0-9]+$" \
        "$work/korvanel.stderr" || fail "no line with the times; korvanel said: $(cat "$work/korvanel.stderr")"
    expect_stopped_last kept
    no_service
    stop_launcher kept
    export XDG_CONFIG_HOME=$config
    settings=$shared
}

# A hand-off stopped with SIGSTOP (as Ctrl+Z stops it) holds the launcher still, as a run of
# its own would have; after SIGCONT its aim carries on and ends on target.
case_paused_caller() {
    ensure_service
    plug paused 0 0
    local count stopped
    count=$(sent_count paused)
    start_korvanel --aim 250,40
    wait_until 30 "the hand-off to move the launcher" moves_after paused "$count"
    sleep 0.3
    stopped=$(now)
    kill -STOP "$korvanel_pid"
    # The service looks at its caller each tick: a tick, and the guest's slowness.
    expect_stop_within paused "$stopped" "SIGSTOP to the hand-off" 250
    expect_still paused
    read_properties
    [ "$prop_busy" = true ] || fail "not Busy while the paused caller's action waits: $props"
    kill -CONT "$korvanel_pid"
    wait_korvanel 60
    expect_status 0
    [ ! -s "$work/korvanel.stderr" ] || fail "the hand-off said: $(cat "$work/korvanel.stderr")"
    expect_aimed paused 250 40
    expect_stopped_last paused
    stop_launcher paused
}

# Ctrl+C to a command whose chain the service carries out, with the service stopped (SIGSTOP)
# so that it answers nothing: the command still ends by the signal, and says that the
# launcher may still be moving, since nobody told it that it stopped.
case_stop_unanswered() {
    ensure_service
    plug unanswered 0 0
    local count
    count=$(sent_count unanswered)
    start_korvanel --aim 250,40
    wait_until 30 "the hand-off to move the launcher" moves_after unanswered "$count"
    kill -STOP "$service_pid"
    kill -INT "$korvanel_pid"
    wait_korvanel 30
    kill -CONT "$service_pid"
    step "with the service stopped, Ctrl+C: $korvanel_status: $(cat "$work/korvanel.stderr")"
    expect_status 130
    grep -q "did not answer Stop: .*; the launcher may still be moving$" "$work/korvanel.stderr" ||
        fail "the command did not say the launcher may still be moving: $(cat "$work/korvanel.stderr")"
    wait_until 30 "the service to stop the launcher once it goes on" has_stop_after unanswered 0
    stop_launcher unanswered
}

# The shim (korvanel-failwrite.so) that makes every write to a hidraw node fail while the file
# $fail_writes exists.
fail_writes=$work/fail-writes
failing_env=(LD_PRELOAD="$FAILWRITE" KORVANEL_FAIL_WRITES="$fail_writes"
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
# last_is_stop NAME: the last output launcher NAME got is a stop.
last_is_stop() { [ "$(commands "$1" | tail -n1)" = 00 ]; }
# fire_after NAME COUNT: an output after the first COUNT holds Fire.
fire_after() { commands "$1" | tail -n +"$(($2 + 1))" | grep -q '^1'; }
# handed_fire_stop_refused NAME: korvanel --fire handed to the owner of the name, whose writes to
# launcher NAME fail from the shot on: the command ends with 14 and the line of a stop that
# never went out; once writes work again the owner's stop goes out.
handed_fire_stop_refused() {
    local name=$1 count
    rm -f "$fail_writes"
    count=$(sent_count "$name")
    start_korvanel --fire
    wait_until 30 "the shot to start" fire_after "$name" "$count"
    : >"$fail_writes"
    wait_korvanel 60
    rm -f "$fail_writes"
    step "the stop refused from the shot on: $korvanel_status: $(cat "$work/korvanel.stderr")"
    expect_status 14
    expect_lines "what the command said" \
        "korvanel: the stop never went out to the launcher: it may still be moving" \
        "$(cat "$work/korvanel.stderr")"
    wait_until 10 "the stop to go out once writes work" last_is_stop "$name"
}

case_stop_refused() {
    no_service
    service_env=("${failing_env[@]}")
    start_service
    service_env=()
    plug refused 20 20
    handed_fire_stop_refused refused
    no_service
    stop_launcher refused
}

# start_activating_bus [SED_OPTION...]: a bus of its own whose service folder holds korvanel's
# service file, its Exec the build's korvanel, edited further by the sed options given (in
# $activation_file); DBUS_SESSION_BUS_ADDRESS names it until end_activating_bus.
start_activating_bus() {
    local services=$work/services config=$work/activation.conf
    mkdir -p "$services"
    activation_file=$services/$bus_name.service
    sed -e "s|@KORVANEL_BINARY@|$KORVANEL|" "$@" "$service_file_in" >"$activation_file" ||
        fail "cannot make the service file from $service_file_in"
    step "service file: $(grep -v '^#' "$activation_file" | xargs)"
    write_bus_config "$config" "$work" "$services"
    env -u DBUS_SESSION_BUS_ADDRESS dbus-daemon --config-file="$config" --nofork --print-address \
        >"$work/activation.address" 2>"$work/activation.stderr" &
    activating_daemon=$!
    helper_pids+=("$activating_daemon")
    wait_until 20 "the activating bus to give its address" grep -q '^unix:' "$work/activation.address"
    main_bus=${DBUS_SESSION_BUS_ADDRESS:-}
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/activation.address")
    export DBUS_SESSION_BUS_ADDRESS
    name_free || fail "$bus_name is owned before the first call"
}
# end_activating_bus: the service that owns the name, if one does, ended by SIGTERM, then the
# activating bus; the scenario's own bus is named again.
end_activating_bus() {
    local pid
    pid=$(owner_pid)
    # It may end by itself in between.
    if [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null; then
        wait_until 30 "the started service to end" process_ended "$pid"
    fi
    kill "$activating_daemon"
    wait_until 20 "the activating bus to end" process_ended "$activating_daemon"
    DBUS_SESSION_BUS_ADDRESS=$main_bus
}
# started_by_bus PID OPTIONS: PID runs as korvanel --service OPTIONS, started by the activating
# bus: it was handed the bus's address as the one that started it.
started_by_bus() {
    local command starter
    command=$(tr '\0' ' ' <"/proc/$1/cmdline")
    starter=$(tr '\0' '\n' <"/proc/$1/environ" | sed -n 's/^DBUS_STARTER_ADDRESS=//p')
    step "served by $1 ($command), started by the bus at $starter"
    [ "$command" = "$KORVANEL --service $2 " ] || fail "the service runs as '$command'"
    [ "$starter" = "$DBUS_SESSION_BUS_ADDRESS" ] ||
        fail "the service was not started by the activating bus: DBUS_STARTER_ADDRESS '$starter'"
}

case_activation() {
    no_service
    plug woken 50 50
    start_activating_bus
    step "AimAt(100, 20) on a bus with nobody serving"
    bus_calls woke 90 AimAt dd '[100, 20]'
    expect_answer woke 1 "reply []"
    step "answered after $(answer_ms woke 1) ms"
    expect_aimed woken 100 20
    local pid
    pid=$(owner_pid)
    [ -n "$pid" ] || fail "nobody owns $bus_name after the call"
    started_by_bus "$pid" "--idle-exit 600"
    end_activating_bus
    expect_stopped_last woken
    stop_launcher woken
}

# last_command_time NAME: when launcher NAME got its last output report.
last_command_time() { timed_commands "$1" | tail -n1 | cut -d' ' -f1; }
# expect_ended_unneeded PID NAME: PID ends by itself some 3 s (its --idle-exit) after the last
# command to launcher NAME, which is a stop, and the launcher has been let go.
expect_ended_unneeded() {
    local last ended opened
    last=$(last_command_time "$2")
    opened=$(grep -c '"event":"open"' "$work/$2.log")
    wait_until 30 "the service to end once unneeded" process_ended "$1"
    ended=$(now)
    step "the service ended $(ms_between "$last" "$ended") ms after the last command to the launcher"
    # The wait, a look of 250 ms, the end itself and the poll, on the guest's emulated CPUs.
    expect_between "ms from the last action to the service's end" "$(ms_between "$last" "$ended")" \
        2900 6000
    expect_stopped_last "$2"
    logged "$opened" "$2" close || fail "the service did not let launcher $2 go"
}

case_idle_exit() {
    no_service
    plug idle 0 0
    service_args=(--idle-exit 3)
    start_service
    service_args=()
    wait_until 30 "the service to open launcher idle" logged 1 idle open
    step "a Run of some 8 s"
    start_call long Run as "$long_chain"
    wait_until 30 "the chain to move the launcher" moves_after idle 0
    sleep 4
    ! process_ended "$service_pid" || fail "the service ended while an action ran"
    wait_call long 60
    expect_answer long 1 "reply [3]"

    # A hand-off paused for longer than the wait holds the launcher, and the service with it.
    local count
    count=$(sent_count idle)
    start_korvanel --aim 20,5
    wait_until 30 "the hand-off to move the launcher" moves_after idle "$count"
    kill -STOP "$korvanel_pid"
    step "the hand-off paused for 5 s"
    sleep 5
    ! process_ended "$service_pid" || fail "the service ended while its paused caller held the launcher"
    kill -CONT "$korvanel_pid"
    wait_korvanel 60
    expect_status 0
    expect_aimed idle 20 5

    expect_ended_unneeded "$service_pid" idle
    wait "$service_pid"
    service_status=$?
    service_pid=""
    [ "$service_status" = 0 ] ||
        fail "the service ended once unneeded with $service_status, not 0: $(cat "$service_stderr")"
    [ ! -s "$service_stderr" ] || fail "the service said: $(cat "$service_stderr")"
    name_free || fail "$bus_name is still owned after the service ended"
    stop_launcher idle
}

case_idle_activation() {
    no_service
    plug again 50 50
    start_activating_bus -e 's|--idle-exit 600$|--idle-exit 3|'
    grep -q -- ' --service --idle-exit 3$' "$activation_file" ||
        fail "the service file does not start korvanel --service --idle-exit 600 as shipped"
    step "AimAt(100, 20) with nobody serving"
    bus_calls first 90 AimAt dd '[100, 20]'
    expect_answer first 1 "reply []"
    local first
    first=$(owner_pid)
    [ -n "$first" ] || fail "nobody owns $bus_name after the call"
    started_by_bus "$first" "--idle-exit 3"
    expect_ended_unneeded "$first" again
    name_free || fail "$bus_name is still owned after the service ended"

    # Connected ahead: Python takes seconds to start in the guest.
    local mix
    mix='[["busy", "org.freedesktop.DBus.Properties", "Get", "ss", ["IFACE", "Busy"]]]'
    mix=${mix//IFACE/$bus_name}
    rm -f "$work/storm.go"
    "$python" "$client" storm --after "$work/storm.go" 8 1 4 "$mix" >"$work/storm.out" \
        2>"$work/storm.stderr" &
    local storm_pid=$!
    helper_pids+=("$storm_pid")
    wait_until 60 "the reads to connect" grep -q '"event":"ready"' "$work/storm.out"

    step "AimAt(200, 30) right after"
    bus_calls second 90 AimAt dd '[200, 30]'
    expect_answer second 1 "reply []"
    expect_aimed again 200 30
    local second
    second=$(owner_pid)
    [ -n "$second" ] || fail "nobody owns $bus_name after the second call"
    [ "$second" != "$first" ] || fail "the second call was served by the service that ended"
    started_by_bus "$second" "--idle-exit 3"

    step "reads without a break across the end of $second"
    touch "$work/storm.go"
    expect_ended_unneeded "$second" again
    ! process_ended "$storm_pid" || fail "the reads ended before the service did"
    wait_until 60 "the reads to end" process_ended "$storm_pid"
    wait "$storm_pid" || fail "the reads failed: $(cat "$work/storm.stderr")"
    local outcomes
    outcomes=$(grep outcomes "$work/storm.out")
    step "reads: $outcomes"
    [ "$(jq -r '.outcomes.busy | keys | join(" ")' <<<"$outcomes")" = reply ] ||
        fail "reads across the end were not all answered: $outcomes"
    [ "$(jq -r '.unanswered' <<<"$outcomes")" = 0 ] || fail "reads went unanswered: $outcomes"
    end_activating_bus
    stop_launcher again
}

# socket_inodes PID: the inode of every socket PID holds, one a line.
socket_inodes() {
    local link target
    for link in /proc/"$1"/fd/*; do
        target=$(readlink "$link" 2>/dev/null) || continue
        [[ $target =~ ^socket:\[([0-9]+)\]$ ]] && echo "${BASH_REMATCH[1]}"
    done
}
# listening_unix INODE...: those of INODE that are listening unix sockets (flag __SO_ACCEPTCON,
# 0x10000, in the hex Flags).
listening_unix() {
    awk -v inodes=" $* " 'NR > 1 && index(inodes, " " $7 " ") &&
        (index("0123456789abcdef", tolower(substr($4, length($4) - 4, 1))) - 1) % 2 == 1 { print $7 }' \
        /proc/net/unix
}

case_no_network() {
    ensure_service
    plug net 50 50
    bus_calls net 60 AimAt dd '[100, 20]'
    expect_answer net 1 "reply []"
    local -a inodes
    mapfile -t inodes < <(socket_inodes "$service_pid")
    step "the service's sockets: ${inodes[*]}"
    [ ${#inodes[@]} -gt 0 ] || fail "the service holds no socket at all: not even its bus?"
    local file
    for file in tcp tcp6 udp udp6 raw raw6; do
        [ -r "/proc/net/$file" ] || fail "/proc/net/$file missing"
        local found
        found=$(awk -v inodes=" ${inodes[*]} " 'NR > 1 && index(inodes, " " $10 " ")' "/proc/net/$file")
        [ -z "$found" ] || fail "the service holds a socket of /proc/net/$file: $found"
    done
    local unix
    unix=$(awk -v inodes=" ${inodes[*]} " 'NR > 1 && index(inodes, " " $7 " ")' /proc/net/unix | wc -l)
    step "of them unix sockets: $unix"
    [ "$unix" -gt 0 ] || fail "the service has no unix socket: /proc/net/unix is not read right"
    local listening
    listening=$(listening_unix "${inodes[@]}")
    [ -z "$listening" ] || fail "the service listens on unix sockets: $listening; $(cat /proc/net/unix)"
    # The same check finds the bus's own listening socket.
    local -a bus_inodes
    mapfile -t bus_inodes < <(socket_inodes "$bus_pid")
    [ -n "$(listening_unix "${bus_inodes[@]}")" ] ||
        fail "no listening socket found for the bus either: the check is wrong"
    stop_launcher net
}

case_flood() {
    ensure_service
    plug flood 0 0
    bus_calls warm 60 AimAt dd '[30, 10]'
    expect_answer warm 1 "reply []"
    local before after
    local chain='["--aim", "260,40", "--aim", "10,5", "--aim", "135,20"]'
    local mix='[["chain", "Run", "as", [CHAIN]], ["nan", "AimAt", "dd", [NaN, 10]],
        ["chain", "Run", "as", [CHAIN]], ["fire0", "Fire", "u", [0]],
        ["chain", "Run", "as", [CHAIN]], ["timed", "Run", "as", [["5000", "left"]]]]'
    mix=${mix//CHAIN/$chain}
    # A smaller flood of the same calls first: what the allocator and the bus library keep
    # for connections and calls once they have been seen at all is not what leaks with each.
    timeout 200 "$python" "$client" flood 4 50 "$mix" >"$work/warm-flood.out" 2>&1 ||
        fail "the warm-up flood failed: $(cat "$work/warm-flood.out")"
    before=$(awk '/^VmRSS:/ { print $2 }' "/proc/$service_pid/status")
    step "10 connections, 100 calls each, at once; VmRSS $before kB"
    timeout 200 "$python" "$client" flood 10 100 "$mix" >"$work/flood.out" 2>"$work/flood.stderr" ||
        fail "the flood failed: $(cat "$work/flood.stderr")"
    local summary
    summary=$(cat "$work/flood.out")
    step "flood: $summary"
    local outcomes
    outcomes=$(jq -r --arg p "$error_prefix" '.outcomes | to_entries[] | .key as $k | .value |
        to_entries[] | "\($k) \(.key | ltrimstr($p)) \(.value)"' "$work/flood.out" | sort)
    # What each kind must get: one chain runs, every other one is Busy, the bad ones BadArgument.
    local expected
    expected=$(awk 'BEGIN { split("chain nan chain fire0 chain timed", kind)
        for (i = 0; i < 1000; i++) count[kind[i % 6 + 1]]++
        print "chain Busy " count["chain"] - 1; print "chain reply 1"
        print "fire0 BadArgument " count["fire0"]; print "nan BadArgument " count["nan"]
        print "timed BadArgument " count["timed"] }')
    expect_lines "the flood's answers (kind answer count)" "$expected" "$outcomes"
    local started refused_by replied
    started=$(jq -r '.started' "$work/flood.out")
    replied=$(jq -r '.answered.reply[0]' "$work/flood.out")
    refused_by=$(jq -r --arg p "$error_prefix" '[.answered[$p + "Busy"][1], .answered[$p + "BadArgument"][1]] | max' \
        "$work/flood.out")
    step "every refusal within $(ms_between "$started" "$refused_by") ms; the action answered after $(ms_between "$started" "$replied") ms"
    awk -v a="$refused_by" -v b="$replied" 'BEGIN { exit !(a < b) }' ||
        fail "calls were refused after the action had ended: the flood outlasted it"
    read_properties
    [ "$prop_busy" = false ] || fail "Busy after the flood: $props"
    after=$(awk '/^VmRSS:/ { print $2 }' "/proc/$service_pid/status")
    step "VmRSS $before kB before, $after kB after"
    expect_between "VmRSS growth (kB)" "$((after - before))" -100000 5119
    [ "$(shots_fired flood)" = 0 ] || fail "a call of the flood fired"
    expect_stopped_last flood
    expect_aimed flood 135 20
    stop_launcher flood
}

# aim_error NAME PAN TILT: sets aim_off to how far launcher NAME is from PAN,TILT degrees, in
# percent of the span, the worse axis.
aim_error() {
    launcher_position "$1"
    aim_off=$(awk -v p="$position_pan" -v t="$position_tilt" -v ep="$(percent_of "$2" 270)" \
        -v et="$(percent_of "$3" 45)" 'BEGIN { dp = p - ep; dt = t - et; if (dp < 0) dp = -dp
            if (dt < 0) dt = -dt; printf "%.2f\n", (dp > dt ? dp : dt) }')
}

case_flood_timing() {
    ensure_service
    # The largest settings file a program on the bus could make the service read for each call
    # of its flood, were it read for each call.
    cp "$settings" "$work/settings.small"
    yes '; a comment line, as many as fit in 8 MiB, to make the settings file slow to read' |
        head -c 8M >>"$settings"
    plug storm 10 10
    local aims='AimAt dd [20,5] AimAt dd [200,30]'
    step "AimAt(200, 30) with nothing else on the bus"
    bus_calls calm 60 $aims
    expect_answer calm 2 "reply []"
    local calm_error calm_ms
    aim_error storm 200 30
    calm_error=$aim_off calm_ms=$(answer_ms calm 2)
    step "calm: answered after $calm_ms ms, $calm_error% off"

    # GetAll, Calibrated and an unknown target, 200 in flight from 4 connections.
    local mix='[["getall", "org.freedesktop.DBus.Properties", "GetAll", "s", ["IFACE"]],
        ["calibrated", "org.freedesktop.DBus.Properties", "Get", "ss", ["IFACE", "Calibrated"]],
        ["nobody", "IFACE", "Aim", "s", ["nobody"]]]'
    mix=${mix//IFACE/$bus_name}
    "$python" "$client" storm 40 4 200 "$mix" >"$work/storm.out" 2>"$work/storm.stderr" &
    local storm_pid=$!
    helper_pids+=("$storm_pid")
    wait_until 60 "the storm of calls to flow" grep -q '"event":"storming"' "$work/storm.out"
    step "AimAt(200, 30) with 200 calls in flight"
    bus_calls stormy 60 $aims
    expect_answer stormy 2 "reply []"
    local stormy_error stormy_ms
    aim_error storm 200 30
    stormy_error=$aim_off stormy_ms=$(answer_ms stormy 2)
    step "in the storm: answered after $stormy_ms ms, $stormy_error% off (calm: $calm_ms ms, $calm_error%)"
    expect_between "the aim's error in the storm (% of the span)" "$stormy_error" 0 "$aim_tolerance"
    expect_between "how much longer the aim took in the storm (ms)" "$((stormy_ms - calm_ms))" -100000 1000

    step "Stop from another connection in the storm"
    start_call_after stopper Stop '' '[]'
    # Some 2 s from 200,30.
    start_call long AimAt dd '[10, 5]'
    wait_until 30 "the aim to move the launcher" moves_after storm "$(sent_count storm)"
    sleep 0.3
    go stopper
    wait_call stopper 30
    local asked
    asked=$(answer_field stopper 1 sent)
    step "Stop answered after $(answer_ms stopper 1) ms"
    expect_between "ms for Stop to be answered in the storm" "$(answer_ms stopper 1)" 0 500
    wait_call long 30
    expect_answer long 1 Stopped
    expect_stop_within storm "$asked" Stop 150

    wait_until 120 "the storm to end" process_ended "$storm_pid"
    wait "$storm_pid" || fail "the storm failed: $(cat "$work/storm.stderr")"
    step "storm: $(grep outcomes "$work/storm.out")"
    [ "$(jq -r '.unanswered' <(grep outcomes "$work/storm.out"))" = 0 ] || fail "calls of the storm went unanswered"
    local slowest
    slowest=$(jq -r '[.slowest_ms[]] | max' <(grep outcomes "$work/storm.out"))
    expect_between "the slowest answer in the storm (ms)" "$slowest" 0 2000
    expect_stopped_last storm
    cp "$work/settings.small" "$settings"
    stop_launcher storm
}

cases=(aim_at busy stop_call caller_killed unplugged service_signals bus_gone
    hand_off hand_off_calibrate paused_caller stop_unanswered stop_refused activation idle_exit
    idle_activation no_network flood flood_timing window window_stop_refused take_over
    take_over_running timed_turn timed_signals window_after_timed)
run_cases "$@"
