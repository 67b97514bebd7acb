# Shared by the scenarios, which run in the guest (see run-in-guest.sh). Sourced, not run.
#
# Every wait has a deadline; every step is marked on the console, so a hang shows where it
# stopped. A failure prints the launcher logs and whatever the programs said, then exits 1.
#
# Environment: VL (virtual launcher binary), KORVANEL (korvanel binary, where needed).

set -u -o pipefail

scenario=$(basename "$0" .sh)
work=$(mktemp -d /tmp/e2e-"$scenario".XXXXXX)
declare -A launcher_pid=()
korvanel_pid=""
helper_pids=()   # other background processes of a scenario (monitors, X server)
problems=()      # faults noted so far (see problem)
current_case=""  # the case of run_cases running now

# Nothing of ours outlives the scenario, also when it runs outside a throw-away guest.
cleanup() {
    local pid
    for pid in "${launcher_pid[@]}" $korvanel_pid "${helper_pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
}
trap cleanup EXIT

# Seconds since boot: the clock of the launcher logs' "t" too (a guest never suspends).
now() { cut -d' ' -f1 /proc/uptime; }

step() { echo "e2e-step: $scenario: [$(now)] $*"; }

# On stderr, so that it reaches the console from inside $(...) too; the caller of a
# substitution still has to add `|| exit 1`.
fail() {
    {
        echo "FAIL: $scenario: ${current_case:+$current_case: }$*"
        # Faults noted before this one (see problem).
        [ ${#problems[@]} -eq 0 ] || printf 'and before: %s\n' "${problems[@]}"
        local f
        for f in "$work"/*; do
            [ -f "$f" ] || continue
            echo "----- ${f##*/}"
            cat "$f"
        done
    } >&2
    # Survives the guest when the runner is told to --keep.
    [ -d "${E2E_OUT:-}" ] && cp -r "$work" "$E2E_OUT/" 2>/dev/null
    exit 1
}

# Faults a case notes and goes on, so that one run shows all of them: `problem WHAT` notes
# one, `fail_on_problems` fails with those noted.
problem() {
    step "wrong: $*"
    problems+=("${current_case:+$current_case: }$*")
}
fail_on_problems() {
    [ ${#problems[@]} -gt 0 ] || return 0
    local noted=("${problems[@]}")
    problems=() current_case=""
    fail "$(printf '%s\n' "${noted[@]}")"
}

# wait_until SECONDS WHAT COMMAND...: polls COMMAND until it succeeds, fails at the deadline.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || fail "timed out after ${seconds}s waiting for $what"
        sleep 0.02
    done
}

# wait_or_note SECONDS WHAT COMMAND...: as wait_until, but a timeout is a problem noted (see
# problem) and the return status 1, so the case may go on to show what else is wrong.
wait_or_note() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        if [ $SECONDS -ge $deadline ]; then
            problem "timed out after ${seconds}s waiting for $what"
            return 1
        fi
        sleep 0.02
    done
}

# start_launcher NAME [options...]: a virtual launcher logging to $work/NAME.log; returns
# once it is running (the kernel may still be adding the device).
start_launcher() {
    local name=$1
    shift
    : >"$work/$name.log"
    "$VL" --log "$work/$name.log" "$@" 2>"$work/$name.stderr" &
    launcher_pid[$name]=$!
    wait_until 10 "launcher $name to plug in" logged 1 "$name" plug
}

# stop_launcher NAME: SIGTERM, then its exit status must be 0 and its log must say so.
stop_launcher() {
    local name=$1 pid=${launcher_pid[$1]}
    kill -TERM "$pid" 2>/dev/null
    wait_until 10 "launcher $name to exit" launcher_exited "$name"
    wait "$pid" || fail "launcher $name exited with status $?"
    unset "launcher_pid[$name]"
}
launcher_exited() { logged 1 "$1" exit; }

# plug_held_launcher NAME NODE...: launcher NAME plugged in, its node none of NODE..., and held
# by another process as another korvanel holds it (flock); sets held_node and holder_pid.
plug_held_launcher() {
    local name=$1
    shift
    start_launcher "$name" "${roomy[@]}"
    held_node=$(wait_for_new_launcher_node "$@") || exit 1
    flock "$held_node" sleep 3600 &
    holder_pid=$!
    helper_pids+=("$holder_pid")
    wait_until 10 "$held_node to be held" is_held "$held_node"
}
is_held() { ! flock --nonblock "$1" true; }
# unplug_held_launcher NAME: lets go of it and unplugs it.
unplug_held_launcher() {
    kill "$holder_pid"
    holder_pid=""
    stop_launcher "$1"
}

# hidraw_node VENDOR PRODUCT: prints /dev/hidrawN of the first HID device with these IDs
# (4 hex digits each, upper case as sysfs has them); fails when there is none.
hidraw_node() {
    local id="HID_ID=0003:0000$1:0000$2" uevent
    for uevent in /sys/class/hidraw/hidraw*/device/uevent; do
        if grep -qx "$id" "$uevent" 2>/dev/null; then
            local dir=${uevent%/device/uevent}
            [ -c "/dev/${dir##*/}" ] && echo "/dev/${dir##*/}" && return 0
        fi
    done
    return 1
}
has_hidraw_node() { hidraw_node "$@" >/dev/null; }

# new_launcher_node NODE...: prints the node of a launcher (1941:8021) that is none of NODE...;
# fails when there is none.
new_launcher_node() {
    local id="HID_ID=0003:00001941:00008021" uevent dir
    for uevent in /sys/class/hidraw/hidraw*/device/uevent; do
        grep -qx "$id" "$uevent" 2>/dev/null || continue
        dir=${uevent%/device/uevent}
        [[ " $* " == *" /dev/${dir##*/} "* ]] && continue
        [ -c "/dev/${dir##*/}" ] && echo "/dev/${dir##*/}" && return 0
    done
    return 1
}
has_new_launcher_node() { new_launcher_node "$@" >/dev/null; }

# wait_for_new_launcher_node NODE...: as wait_for_node, for a launcher that is none of NODE...
wait_for_new_launcher_node() {
    wait_until 10 "a new launcher node" has_new_launcher_node "$@"
    udevadm settle --timeout=10 || fail "udev did not settle"
    new_launcher_node "$@"
}

# wait_for_node VENDOR PRODUCT: waits for the node and for udev to have handled it, so the
# program under test sees the device the way a desktop would; prints the node.
wait_for_node() {
    wait_until 10 "a hidraw node for $1:$2" has_hidraw_node "$1" "$2"
    udevadm settle --timeout=10 || fail "udev did not settle"
    hidraw_node "$1" "$2"
}

# logged COUNT NAME EVENT: true once launcher NAME has logged EVENT at least COUNT times.
logged() { [ "$(grep -c "\"event\":\"$3\"" "$work/$2.log")" -ge "$1" ]; }

# The raw bytes of every output report a launcher logged, one hex string per line.
outputs() {
    sed -n 's/.*"event":"output".*"raw":"\([0-9a-f]*\)".*/\1/p' "$work/$1.log"
}

# Events of a launcher's log in order, one per line: plug, output:RAW, unplug... (no input).
events() {
    sed -n -e 's/.*"event":"output".*"raw":"\([0-9a-f]*\)".*/output:\1/p' \
        -e 's/.*"event":"\(plug\|unplug\)".*/\1/p' "$work/$1.log"
}

# expect_lines WHAT EXPECTED ACTUAL: both newline-separated; exact match or fail.
expect_lines() {
    [ "$2" = "$3" ] && return 0
    fail "$1: expected
$2
got
$3"
}

# A report as the program writes it to hidraw: report ID 0, the command, 7 zero bytes.
report() { printf '00%s00000000000000' "$1"; }

# The monotonic time of the Nth (1-based) output event of a launcher's log.
output_time() {
    awk -v n="$2" '/"event":"output"/ && ++seen == n {
        sub(/^\{"t":/, ""); sub(/,.*/, ""); print; exit }' "$work/$1.log"
}

# run_korvanel SECONDS [args...]: runs korvanel in the foreground under a hard limit, behind
# the command prefix in korvanel_as (e.g. to change user); sets korvanel_status and leaves its
# stderr in $work/korvanel.stderr.
korvanel_as=()
run_korvanel() {
    local seconds=$1
    shift
    timeout -s KILL "$seconds" "${korvanel_as[@]}" "$KORVANEL" "$@" 2>"$work/korvanel.stderr"
    korvanel_status=$?
    [ $korvanel_status -ne 137 ] || fail "korvanel $* did not end within ${seconds}s"
}

# plug_launcher_for_nobody: the launcher "launcher", its node open to root alone (as on a system
# without our rule), and korvanel_as set to run korvanel as nobody, who may not open it; sets
# node.
plug_launcher_for_nobody() {
    start_launcher launcher "${roomy[@]}"
    node=$(wait_for_node 1941 8021) || exit 1
    # Whatever rules udev applied: root only.
    chown root:root "$node" && chmod 0600 "$node" || fail "cannot restrict $node"
    local user=nobody home=/tmp/home-nobody
    mkdir -p -m 700 "$home" && chown "$user" "$home"
    korvanel_as=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups
        env HOME="$home" XDG_RUNTIME_DIR="$home")
    "${korvanel_as[@]}" test -r "$node" -o -w "$node" && fail "$user can still open $node"
}

# Scripted runs have no window to show: the offscreen platform keeps Qt away from X.
export QT_QPA_PLATFORM=offscreen

# start_korvanel [args...]: korvanel in the background, SIGINT and SIGTERM at their defaults
# (a background job of a script would otherwise start with SIGINT ignored); sets korvanel_pid.
start_korvanel() {
    env --default-signal=INT,TERM "$KORVANEL" "$@" 2>"$work/korvanel.stderr" &
    korvanel_pid=$!
}

# wait_korvanel SECONDS: waits for the background korvanel to end; sets korvanel_status.
wait_korvanel() {
    wait_until "$1" "korvanel to exit" process_ended "$korvanel_pid"
    wait "$korvanel_pid"
    korvanel_status=$?
    korvanel_pid=""
}
process_ended() { [ ! -e "/proc/$1" ] || [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = Z ]; }

# True once process $1 holds a socket listening to kernel/udev device events (netlink
# protocol 15): the program watches for hot-plug from then on.
listens_for_uevents() {
    local link inode
    for link in /proc/"$1"/fd/*; do
        inode=$(readlink "$link" 2>/dev/null) || continue
        [[ $inode == socket:* ]] || continue
        inode=${inode#socket:[}
        awk -v inode="${inode%]}" '$2 == 15 && $NF == inode { found = 1 } END { exit !found }' \
            /proc/net/netlink && return 0
    done
    return 1
}

expect_status() {
    [ "$korvanel_status" = "$1" ] || fail "korvanel exited with status $korvanel_status, expected $1"
}

# A launcher with room: no limit within reach of any run here, even of a launcher a korvanel
# leaves moving for the rest of the guest's life (200 steps a second: some 58 days to a limit).
roomy=(--pan-limits 0:2000000000 --tilt-limits 0:2000000000 --start 50%:50% --speed 2)

# start_window_session: Xvfb (start_x_session), then korvanel with its window there
# (start_window).
start_window_session() {
    start_x_session
    start_window
}
# start_x_session: Xvfb on :7 with auto-repeat after 100 ms, every 20 ms.
start_x_session() {
    export DISPLAY=:7
    ! x_up || return 0
    step "Xvfb with auto-repeat after 100 ms, every 20 ms"
    Xvfb "$DISPLAY" -nolisten tcp -noreset -ardelay 100 -arinterval 20 >"$work/xvfb.log" 2>&1 &
    helper_pids+=($!)
    wait_until 30 "Xvfb to accept clients" x_up
}
# start_window: korvanel with its window on the X display (start_korvanel), once it has claimed
# the launcher named "launcher", with the keyboard given to the window.
start_window() {
    step "korvanel with a window"
    QT_QPA_PLATFORM=xcb start_korvanel
    wait_until 60 "the korvanel window" has_window
    wait_until 30 "korvanel to claim the launcher" logged 1 launcher open
    # No window manager: give the window the keyboard directly.
    timeout 10 xdotool windowfocus --sync "$(window_id)" || fail "cannot focus the korvanel window"
}
# wait_outputs COUNT: until the launcher "launcher" has logged COUNT output reports.
wait_outputs() { wait_until 30 "$1 output reports" logged "$1" launcher output; }
x_up() { xdotool getdisplaygeometry >/dev/null 2>&1; }
window_id() { xdotool search --name '^korvanel$' 2>/dev/null | head -n1 | grep .; }
has_window() { window_id >/dev/null; }

# run_cases [NAME...]: the scenario's cases, the functions case_NAME, in the order of the array
# `cases`, or only those named (to try one case in a guest of its own). A case that fails ends
# the scenario; the problems cases note fail it once all have run.
run_cases() {
    local names=("$@") name
    [ ${#names[@]} -gt 0 ] || names=("${cases[@]}")
    for name in "${names[@]}"; do
        declare -F "case_$name" >/dev/null || fail "no case $name; the cases are: ${cases[*]}"
        step "case $name"
        current_case=$name
        "case_$name"
    done
    current_case=""
    fail_on_problems
    step "passed: ${names[*]}"
}
