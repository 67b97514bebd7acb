#!/bin/bash
# Hot-plug soak: the launcher is unplugged and plugged in again CYCLES times (default 100)
# while korvanel runs with its window. After every arrival korvanel claims the launcher again
# and Left pressed and released reaches it as Left and a stop; korvanel's file descriptors and
# threads are the same after the last cycle as after the first, and its memory about so.
# Prints how long each arrival took to be claimed.
source "$(dirname "$0")/lib.sh"
cycles=${1:-100}

start_launcher launcher "${roomy[@]}"
wait_for_node 1941 8021 >/dev/null || exit 1
start_window_session

# Left pressed and released: two more output reports, Left then a stop.
tap_left() {
    local seen
    seen=$(grep -c '"event":"output"' "$work/launcher.log")
    xdotool keydown Left
    wait_outputs $((seen + 1))
    xdotool keyup Left
    wait_outputs $((seen + 2))
}

# Open file descriptors, threads and resident memory (KiB) of korvanel.
usage() {
    local fds threads rss
    fds=$(ls "/proc/$korvanel_pid/fd" | wc -l)
    threads=$(ls "/proc/$korvanel_pid/task" | wc -l)
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$korvanel_pid/status")
    echo "$fds $threads $rss"
}

tap_left
for ((cycle = 1; cycle <= cycles; ++cycle)); do
    [ $((cycle % 10)) = 1 ] && step "cycle $cycle of $cycles"
    kill -USR1 "${launcher_pid[launcher]}"
    wait_until 10 "unplug $cycle" logged "$cycle" launcher unplug
    wait_until 10 "the node to go ($cycle)" eval '! has_hidraw_node 1941 8021'
    process_ended "$korvanel_pid" && fail "korvanel ended after unplug $cycle"
    kill -USR1 "${launcher_pid[launcher]}"
    wait_until 10 "plug $cycle" logged $((cycle + 1)) launcher plug
    wait_until 30 "korvanel to claim the launcher again ($cycle)" logged $((cycle + 1)) launcher open
    tap_left
    [ "$cycle" = 1 ] && read -r fds1 threads1 rss1 <<<"$(usage)"
done
read -r fds threads rss <<<"$(usage)"

step "after cycle 1: $fds1 fds, $threads1 threads, $rss1 KiB; after $cycles: $fds fds, $threads threads, $rss KiB"
[ "$fds" = "$fds1" ] || fail "korvanel's file descriptors went from $fds1 to $fds"
[ "$threads" = "$threads1" ] || fail "korvanel's threads went from $threads1 to $threads"
# A leak of a device object, its reader or its buffers each cycle would add far more.
[ $((rss - rss1)) -le 4096 ] || fail "korvanel's memory grew by $((rss - rss1)) KiB"

expected=$(for ((i = 0; i <= cycles; ++i)); do report 04; echo; report 00; echo; done)
expect_lines "output reports: Left and a stop per arrival" "$expected" "$(outputs launcher)"

# The first plug-in was before korvanel started; each later one, to korvanel's open.
awk '/"event":"plug"/ { plug = substr($0, 6) + 0; ++plugs }
     /"event":"open"/ && plugs > 1 && plug { printf "%.1f\n", (substr($0, 6) - plug) * 1000; plug = 0 }' \
    "$work/launcher.log" | sort -n | awk '{ ms[++n] = $1 }
    END { printf "arrival to claim, %d plug-ins (ms): median %.1f, p90 %.1f, worst %.1f\n",
          n, ms[int((n + 1) / 2)], ms[int(n * 0.9 + 0.5)], ms[n] }'

step "SIGTERM"
kill -TERM "$korvanel_pid"
wait_korvanel 20
expect_status 143 # 128 + SIGTERM, after the launcher was stopped
step "passed"
