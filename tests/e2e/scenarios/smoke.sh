#!/bin/bash
# The harness and the virtual launcher on their own, no korvanel: the kernel makes a hidraw
# node for the launcher, udev announces it, a report written to the node reaches the launcher
# as the right command, and a read returns its 8-byte input report with the end-stop bits.
source "$(dirname "$0")/lib.sh"

step "udev monitor"
udevadm monitor --udev --subsystem-match=hidraw >"$work/udev.txt" 2>&1 &
helper_pids+=($!)
wait_until 10 "the udev monitor to listen" grep -q '^UDEV' "$work/udev.txt"

step "launcher at its left and top limits"
start_launcher launcher --pan-limits 0:1000 --tilt-limits 0:300 --start 0:300
node=$(wait_for_node 1941 8021) || exit 1
wait_until 10 "udev to announce $node" grep -q "add .*/${node#/dev/} (hidraw)" "$work/udev.txt"

step "write Left+Fire to $node"
printf "$(report 14 | sed 's/../\\x&/g')" | dd of="$node" bs=9 count=1 status=none ||
    fail "write to $node failed"
wait_until 10 "the launcher to log the report" logged 1 launcher output
expect_lines "output reports" "$(report 14)" "$(outputs launcher)"
grep -q '"event":"output".*"command":20,"shots":1}' "$work/launcher.log" ||
    fail "the launcher did not decode command 0x14 with one shot"

step "read the input report from $node"
input=$(timeout 10 dd if="$node" bs=64 count=1 status=none | od -An -v -tx1 | tr -d ' \n')
expect_lines "input report (Up and Left end stops)" "4004000000000000" "$input"

step "unplug"
stop_launcher launcher
wait_until 10 "udev to announce the removal" grep -q "remove .*/${node#/dev/} (hidraw)" "$work/udev.txt"
has_hidraw_node 1941 8021 && fail "$node is still there after the launcher ended"
step "passed"
