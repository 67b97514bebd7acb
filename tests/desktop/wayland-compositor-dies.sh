#!/usr/bin/env bash
# The compositor dies under korvanel, a native Wayland client, during `korvanel 60000 left`: the
# launcher gets a stop after Left before the process ends, and the status is 1, as when an X
# server goes. Qt's Wayland client ends the process at once when the connection breaks, so the
# stop may go out through the program's own writes or through the descriptor it keeps for its
# last-resort stop: the fake launcher shows both (FakeLauncherMain.cpp).
#
# Usage: wayland-compositor-dies.sh KORVANEL KORVANEL_WITH_FAKE_LAUNCHER
set -euo pipefail

source "$(dirname "$0")/sway-session.sh"

# The commands written to the fake launcher, in hex, on one line.
written() { awk '$1 == "write" { printf "%s%s", sep, $3; sep = " " }' "$work/run.out"; }
# The last-resort descriptor's bytes, in hex, on one line.
descriptor_bytes() { od -An -tx1 -v "$descriptor_log" | xargs; }
ended() { ! kill -0 "$1" 2>/dev/null; }
left_written() { [[ $(written) == 04 ]]; }

descriptor_log=$work/home/descriptor.log
start_as_user env KORVANEL_FAKE_DESCRIPTOR_LOG="$descriptor_log" \
    "$work/bin/korvanel-with-fake-launcher" 60000 left >"$work/run.out" 2>"$work/run.err" &
run_pid=$!
pids+=("$run_pid")
wait_for 30 "Left to be written" left_written
[[ -z $(descriptor_bytes) ]] || fail "the last-resort descriptor got $(descriptor_bytes) before the compositor died"

kill -KILL "$sway_pid"
{ wait "$sway_pid" || true; } 2>/dev/null # its end is no news
wait_for 20 "korvanel to end after the compositor died" ended "$run_pid"
status=0
wait "$run_pid" || status=$?
# A stop after Left: written by the program, or a whole report of zeros on the descriptor.
stop_report='00 00 00 00 00 00 00 00 00'
[[ $(written) =~ ^04(\ 00)+$ || " $(descriptor_bytes) " == *" $stop_report "* ]] ||
    fail "the launcher got '$(written)', and '$(descriptor_bytes)' on the last-resort descriptor: no stop after Left (status $status)"
grep -q "Wayland connection broke" "$work/run.err" || fail "no word of the lost compositor"
[[ $status -eq 1 ]] || fail "korvanel exited with status $status after the compositor died, expected 1"
echo "ok: the compositor died; the launcher got '$(written)' and '$(descriptor_bytes)' on the last-resort descriptor; status 1"
