#!/bin/bash
# In the end-to-end guest (bench/run.sh guest-scan): scan cost with 1 hidraw device (the
# virtual launcher), then with 50 (49 more virtual devices with other product IDs), and how
# each time grew. Options go to the bench.
# Environment: VL (virtual launcher binary), BENCH_DIR (the benches' build folder).
source "$(dirname "$0")/../../tests/e2e/scenarios/lib.sh"

hidraw_count() { ls /dev/ | grep -c '^hidraw'; }
has_hidraw_count() { [ "$(hidraw_count)" -ge "$1" ]; }

# The launchers are stopped while the bench runs: fifty devices sending a report every 10 ms
# would keep the guest's two emulated cores busy and drown what is measured. Their devices stay.
measure() {
    step "bench_guest_scan with $(hidraw_count) devices"
    kill -STOP "${launcher_pid[@]}"
    "$BENCH_DIR/bench_guest_scan" "$@" | tee -a "$work/scan.txt"
    local status=${PIPESTATUS[0]}
    kill -CONT "${launcher_pid[@]}"
    [ "$status" = 0 ] || fail "bench_guest_scan failed"
}

start_launcher launcher
wait_for_node 1941 8021 >/dev/null || exit 1
measure "$@"

step "49 more devices"
for i in $(seq 1 49); do
    start_launcher "other$i" --product "$(printf '0x%04X' $((0x9000 + i)))"
done
wait_until 60 "50 hidraw nodes" has_hidraw_count 50
udevadm settle --timeout=30 || fail "udev did not settle"
measure "$@"

awk '/^figure / {
        for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[NR, kv[1]] = kv[2] }
        row[++n] = NR
     }
     END {
        if (n != 2) { print "expected two figure lines"; exit 1 }
        a = row[1]; b = row[2]
        printf "growth from %d to %d devices (median scan time, times):", v[a, "devices"], v[b, "devices"]
        printf " listing %.2f, korvanel %.2f, every device %.2f\n",
            v[b, "listing"] / v[a, "listing"], v[b, "korvanel"] / v[a, "korvanel"],
            v[b, "every"] / v[a, "every"]
        printf "scan/listing with %d and %d devices: korvanel %.2f and %.2f, every device %.2f and %.2f\n",
            v[a, "devices"], v[b, "devices"],
            v[a, "korvanel"] / v[a, "listing"], v[b, "korvanel"] / v[b, "listing"],
            v[a, "every"] / v[a, "listing"], v[b, "every"] / v[b, "listing"]
     }' "$work/scan.txt" || fail "no figures"
