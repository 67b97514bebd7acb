#!/usr/bin/env bash
# Builds the program and the benches (Release, build/bench-release) and prints one figure,
# measured against its reference in the same run. Options after the figure go to its bench.
#
#   bench/run.sh startup        `korvanel 0` vs the bare Qt program: wall time, peak RSS
#   bench/run.sh idle           interactive run left alone vs the bare program: CPU
#   bench/run.sh idle-claimed   left alone with a launcher sending every 10 ms: CPU
#   bench/run.sh deadline       scripted runs of 200-2000 ms: deadline to stop report
#   bench/run.sh key            key event to output report
#   bench/run.sh scan           scan time for 1, 10, 100, 1000 devices
#   bench/run.sh handover       input reports per second through the reader hand-over
#   bench/run.sh guest-deadline in the QEMU guest: deadline to the stop the launcher receives
#   bench/run.sh guest-scan     in the QEMU guest: scan time with 1 and 50 hidraw devices
#   bench/run.sh guest-aim      in the QEMU guest: aim error of --aim against timed moves
#   bench/run.sh guest-bus      in the QEMU guest: request to first command on the session
#                               bus, handed over and alone; idle memory, service and window
#   bench/run.sh guest-watch    in the QEMU guest: a CI turning red to the first command at
#                               the launcher through korvanel --watch; its idle CPU and memory
#   bench/run.sh all            each of them in turn
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVANEL_BENCH_BUILD:-$top/build/bench-release}
figure=${1:-}
[[ -n "$figure" ]] || { sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
shift

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
# Qt wants a private runtime folder; without one it says so on every start.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
build() { cmake --build "$build" --target "$@" -j2 >/dev/null; }

# A script of bench/guest/ in a throw-away QEMU guest on a real kernel (tests/e2e/README.md).
in_guest() {
    local script=$1
    shift
    build korvanel-virtual-launcher
    "$top/tests/e2e/run-in-guest.sh" --timeout 1500 -- \
        env VL="$build/tools/virtual-launcher/korvanel-virtual-launcher" BENCH_DIR="$build/bench" \
        KORVANEL="$build/app/korvanel" bash "$top/bench/guest/$script" "$@"
}

run() {
    echo "== $1 ($(date -u +%FT%TZ), load $(cut -d' ' -f1-3 /proc/loadavg))"
    case "$1" in
    startup)
        build korvanel bench_minimal_window
        "$top/bench/proc.py" startup "$build/app/korvanel" "$build/bench/bench_minimal_window" "${@:2}"
        ;;
    idle)
        build korvanel bench_minimal_window
        "$top/bench/proc.py" idle "$build/app/korvanel" "$build/bench/bench_minimal_window" "${@:2}"
        ;;
    idle-claimed) build bench_idleclaimed && "$build/bench/bench_idleclaimed" "${@:2}" ;;
    deadline) build bench_deadline && "$build/bench/bench_deadline" "${@:2}" ;;
    key) build bench_key && "$build/bench/bench_key" "${@:2}" ;;
    scan) build bench_scan && "$build/bench/bench_scan" "${@:2}" ;;
    handover) build bench_handover && "$build/bench/bench_handover" "${@:2}" ;;
    guest-deadline) build bench_guest_deadline && in_guest deadline.sh "${@:2}" ;;
    guest-scan) build bench_guest_scan && in_guest scan.sh "${@:2}" ;;
    guest-aim) build korvanel && in_guest aim.sh "${@:2}" ;;
    guest-bus) build korvanel bench_core_start && in_guest bus.sh "${@:2}" ;;
    guest-watch) build korvanel && in_guest watch.sh "${@:2}" ;;
    *) echo "bench: no figure named $1" >&2; exit 2 ;;
    esac
}

if [[ "$figure" == all ]]; then
    for f in startup idle idle-claimed deadline key scan handover guest-deadline guest-scan guest-aim guest-bus guest-watch; do run "$f"; done
else
    run "$figure" "$@"
fi
