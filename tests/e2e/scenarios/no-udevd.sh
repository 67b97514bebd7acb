#!/bin/bash
# No udev daemon, as on minimal systems and in containers. During `korvanel 30000 up` a
# launcher is plugged in, unplugged and plugged in again: korvanel follows through the kernel's
# own events and drives the launcher under its new node (it gets the final stop). It says
# once that hot-plug runs without udev.
source "$(dirname "$0")/lib.sh"

step "stop udevd"
udevadm control --exit || fail "udevd did not exit"
wait_until 10 "udevd to be gone" eval '! pgrep -x systemd-udevd >/dev/null'

step "korvanel 30000 up, no launcher"
start_korvanel 30000 up
wait_until 30 "korvanel to watch for hot-plug" listens_for_uevents "$korvanel_pid"

step "plug in, unplug, plug in again"
start_launcher launcher --plug-at 300 --unplug-at 2500 --replug-at 4500 "${roomy[@]}"
wait_until 20 "the launcher to come back" logged 2 launcher plug
wait_korvanel 60
expect_status 0
expect_lines "plugs and output reports in order" "plug
unplug
plug
output:$(report 00)" "$(events launcher)"
[ "$(grep -c udev "$work/korvanel.stderr")" = 1 ] ||
    fail "expected one line about running without udev on stderr"
step "passed: $(cat "$work/korvanel.stderr")"
