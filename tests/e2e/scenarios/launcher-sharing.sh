#!/bin/bash
# A second launcher plugged in during `korvanel 8000 left`: the first one gets a stop at once,
# while the run goes on; the second one, now driven, gets only the final stop (the command in
# force has not changed). Then two korvanel processes at once: the second does not drive the
# launcher the first one holds, and says so, naming the node and the first one's process.
source "$(dirname "$0")/lib.sh"

# event_time NAME EVENT [N]: the time of launcher NAME's Nth (default first) EVENT.
event_time() {
    awk -v event="\"event\":\"$2\"" -v n="${3:-1}" 'index($0, event) && ++seen == n {
        sub(/^\{"t":/, ""); sub(/,.*/, ""); print; exit }' "$work/$1.log"
}

start_launcher first "${roomy[@]}"
wait_for_node 1941 8021 >/dev/null || exit 1

step "korvanel 8000 left"
start_korvanel 8000 left
wait_until 30 "the first launcher to get Left" logged 1 first output
step "plug in a second launcher"
start_launcher second "${roomy[@]}"
wait_until 30 "the second launcher to be claimed" logged 1 second open
wait_until 5 "the first launcher to get a stop" logged 2 first output
process_ended "$korvanel_pid" && fail "the run ended before the first launcher got its stop"
claimed=$(event_time second open)
stopped=$(output_time first 2)
awk -v a="$claimed" -v b="$stopped" 'BEGIN { exit !(b - a < 1.0) }' ||
    fail "the first launcher got its stop $(awk -v a="$claimed" -v b="$stopped" \
        'BEGIN { print b - a }')s after the second one was claimed"
wait_korvanel 60
expect_status 0
expect_lines "first launcher" "$(report 04)
$(report 00)" "$(outputs first)"
expect_lines "second launcher" "$(report 00)" "$(outputs second)"
stop_launcher second

step "korvanel 8000 left, and meanwhile korvanel 2000 right"
sent=$(outputs first | wc -l)
start_korvanel 8000 left
holder=$korvanel_pid
wait_until 30 "the launcher to get Left" logged $((sent + 1)) first output
node=$(hidraw_node 1941 8021) || fail "no node for the launcher"
run_korvanel 60 2000 right
# 12: a launcher was there, but none could be driven.
expect_status 12
second_stderr=$(cat "$work/korvanel.stderr")
# The line when it finds the launcher held, and the run's closing line: both say why.
[ "$(wc -l <<<"$second_stderr")" = 2 ] || fail "expected two lines on stderr: $second_stderr"
while read -r line; do
    for word in "$node" "in use" "$holder"; do
        grep -qF "$word" <<<"$line" || fail "the second korvanel does not say $word: $line"
    done
done <<<"$second_stderr"
korvanel_pid=$holder
wait_korvanel 60
expect_status 0
expect_lines "reports of the two runs" "$(report 04)
$(report 00)" "$(outputs first | tail -n +"$((sent + 1))")"
step "passed: $second_stderr"
