#!/bin/bash
# What korvanel's read path meets on a real hidraw node when the device goes: unplugged while
# a read waits, unplugged with reports still queued, and the node revoked (the HID driver let
# go of the device while it stays plugged in). korvanel-read-probe reads as korvanel's reader
# does and prints poll's revents and read's errno afterwards; each must be exactly as the
# read path expects them.
#
# Environment beyond lib.sh's: READ_PROBE (korvanel-read-probe).
source "$(dirname "$0")/lib.sh"

# probe NAME [PAUSE_MS]: the probe on $node in the background, output in $work/NAME.out;
# returns once it has the node open.
probe() {
    local name=$1
    shift
    "$READ_PROBE" "$node" "$@" >"$work/$name.out" 2>&1 &
    probe_pid=$!
    helper_pids+=("$probe_pid")
    wait_until 10 "the probe to open $node" grep -qx ready "$work/$name.out"
}

# expect_probe NAME QUEUED: the probe's output once it has ended; QUEUED is the revents line
# before reading, or "" when it paused for none. Reports count as N.
expect_probe() {
    wait_until 20 "the probe to see the device go" process_ended "$probe_pid"
    local got
    got=$(sed -E 's/^handle Report\*[1-9][0-9]* /handle Report*N /' "$work/$1.out")
    expect_lines "$1" "ready
${2:+$2
}handle Report*N Gone
revents POLLERR|POLLHUP
read -1 EIO" "$got"
}

unplug() {
    kill -USR1 "${launcher_pid[launcher]}"
    wait_until 10 "the launcher to go" logged "$1" launcher unplug
}
replug() {
    kill -USR1 "${launcher_pid[launcher]}"
    node=$(wait_for_node 1941 8021) || exit 1
}

start_launcher launcher "${roomy[@]}"
node=$(wait_for_node 1941 8021) || exit 1

step "unplugged while a read waits"
probe unplugged
sleep 0.3
unplug 1
expect_probe unplugged ""

step "unplugged with reports queued"
replug
probe queued 1500
sleep 0.3
unplug 2
expect_probe queued "queued-revents POLLIN|POLLERR|POLLHUP"

step "revoked: the HID driver lets go of the device"
replug
hid=$(readlink -f "/sys/class/hidraw/${node##*/}/device") || fail "no HID device for $node"
probe revoked
sleep 0.3
echo "${hid##*/}" >"$hid/driver/unbind" || fail "cannot unbind ${hid##*/} from its driver"
expect_probe revoked ""
for name in unplugged queued revoked; do
    step "$name: $(tr '\n' ' ' <"$work/$name.out")"
done
step "passed"
