#!/usr/bin/env python3
"""Process-level figures: korvanel against the bare Qt program, run alternately or side by
side so the machine's noise falls on both.

  proc.py startup KORVANEL REFERENCE [--runs N]
  proc.py idle KORVANEL REFERENCE [--seconds S] [--rounds R]
"""
import argparse
import glob
import os
import signal
import statistics
import sys
import time

ENV = dict(os.environ, QT_QPA_PLATFORM="offscreen")


def spawn(argv):
    devnull = os.open(os.devnull, os.O_RDWR)
    try:
        return os.posix_spawn(argv[0], argv, ENV, file_actions=[
            (os.POSIX_SPAWN_DUP2, devnull, 0), (os.POSIX_SPAWN_DUP2, devnull, 1)])
    finally:
        os.close(devnull)


def run_once(argv):
    """Wall seconds, peak RSS in KiB and CPU seconds of one run to its end."""
    start = time.perf_counter()
    pid = spawn(argv)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"proc: {' '.join(argv)} ended with {os.waitstatus_to_exitcode(status)}")
    return wall, usage.ru_maxrss, usage.ru_utime + usage.ru_stime


def median(values):
    return statistics.median(values)


def line(name, values, unit, scale=1.0):
    v = sorted(x * scale for x in values)
    print(f"  {name:<24} median {median(v):9.2f}  p90 {v[int(0.9 * (len(v) - 1))]:9.2f}"
          f"  worst {v[-1]:9.2f} {unit}")


def startup(args):
    program = [args.korvanel, "0"]
    reference = [args.reference]
    for _ in range(2):  # page cache and font cache, for both alike
        run_once(program)
        run_once(reference)
    ours, theirs = [], []
    for i in range(args.runs):
        pair = (program, reference) if i % 2 == 0 else (reference, program)
        first, second = run_once(pair[0]), run_once(pair[1])
        a, b = (first, second) if i % 2 == 0 else (second, first)
        ours.append(a)
        theirs.append(b)
    print(f"start-up: `korvanel 0` against the bare Qt program, {args.runs} alternate runs each")
    line("korvanel wall", [r[0] for r in ours], "ms", 1000)
    line("reference wall", [r[0] for r in theirs], "ms", 1000)
    line("korvanel peak RSS", [r[1] for r in ours], "MiB", 1 / 1024)
    line("reference peak RSS", [r[1] for r in theirs], "MiB", 1 / 1024)
    line("korvanel CPU", [r[2] for r in ours], "ms", 1000)
    line("reference CPU", [r[2] for r in theirs], "ms", 1000)
    wall = [a[0] / b[0] for a, b in zip(ours, theirs)]
    rss = [a[1] / b[1] for a, b in zip(ours, theirs)]
    print(f"  wall ratio: {median([r[0] for r in ours]) / median([r[0] for r in theirs]):.3f}"
          f" (median of paired ratios {median(wall):.3f}; goal at most 1.15)")
    print(f"  RSS ratio:  {median([r[1] for r in ours]) / median([r[1] for r in theirs]):.3f}"
          f" (median of paired ratios {median(rss):.3f}; goal at most 1.15)")


def cpu_ns(pid):
    """CPU time of every thread of a live process so far, in nanoseconds (schedstat is exact;
    /proc/PID/stat counts in clock ticks)."""
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total


def idle(args):
    shares = {"korvanel": [], "reference": []}
    for _ in range(args.rounds):
        pids = {"korvanel": spawn([args.korvanel]),
                "reference": spawn([args.reference, "--seconds", "100000"])}
        time.sleep(2)  # past start-up
        before = {k: cpu_ns(p) for k, p in pids.items()}
        start = time.perf_counter()
        time.sleep(args.seconds)
        after = {k: cpu_ns(p) for k, p in pids.items()}
        elapsed = time.perf_counter() - start
        for name, pid in pids.items():
            os.kill(pid, signal.SIGTERM)
            _, status, _ = os.wait4(pid, 0)
            if name == "korvanel" and os.waitstatus_to_exitcode(status) != 0:
                sys.exit(f"proc: korvanel ended with {os.waitstatus_to_exitcode(status)}")
            shares[name].append((after[name] - before[name]) / 1e9 / elapsed)
    ours, theirs = shares["korvanel"], shares["reference"]
    print(f"idle: interactive korvanel and the bare Qt program side by side, "
          f"{args.rounds} round(s) of {args.seconds:.0f} s")
    line("korvanel share", ours, "% of one core", 100)
    line("reference share", theirs, "% of one core", 100)
    print(f"  CPU ratio: {median(ours) / median(theirs):.3f} (goal at most 1.5);"
          f" korvanel {100 * median(ours):.3f}% of one core (goal under 1%)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("figure", choices=["startup", "idle"])
    parser.add_argument("korvanel")
    parser.add_argument("reference")
    parser.add_argument("--runs", type=int, default=40)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--rounds", type=int, default=1)
    args = parser.parse_args()
    startup(args) if args.figure == "startup" else idle(args)


if __name__ == "__main__":
    main()
