#!/usr/bin/python3
"""The watch's figures for bench/guest/watch.sh.

    watch.py timetable TRANSITIONS          the fake CI's script, on stdout
    watch.py measure --ci-log LOG --timetable FILE --launcher-log LOG --watch PID
                     --service PID --transitions N

measure waits for the transitions to pass, then prints the time from each turn to red to the
first command at the launcher (median, worst), the idle watch's CPU over a minute, and its
peak RSS against the idle service's.
"""
import argparse
import json
import os
import statistics
import sys
import time

FIRST_RED = 30  # s after the fake's start: the baseline has been taken
PERIOD = 43     # a red every PERIOD s, green again half-way: not a multiple of the interval,
                # so that the reds fall at every point between two polls
IDLE = 60       # s of green at the end, for the CPU


def run(number, conclusion):
    return {"id": 1000 + number, "run_attempt": 1, "run_number": number, "workflow_id": 7,
            "name": "CI", "head_branch": "main", "status": "completed", "conclusion": conclusion,
            "head_sha": "%040x" % number, "html_url": "x",
            "head_commit": {"author": {"name": "A", "email": "alice@example.org"}},
            "actor": {"login": "alice-gh"}}


def timetable(transitions):
    steps = [(0, [run(1, "success")])]
    number = 1
    for k in range(transitions):
        number += 1
        steps.append((FIRST_RED + k * PERIOD, [run(number, "failure")]))
        number += 1
        steps.append((FIRST_RED + k * PERIOD + PERIOD // 2, [run(number, "success")]))
    out = []
    for at, runs in steps:
        etag = '"r%d"' % runs[0]["id"]
        out.append({"at": at, "body": {"total_count": 1, "workflow_runs": runs},
                    "headers": {"ETag": etag}, "if_none_match": etag})
    return out


def cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_kib(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def outputs(log):
    times = []
    for line in open(log):
        entry = json.loads(line)
        if entry.get("event") == "output":
            times.append(entry["t"])
    return times


def measure(args):
    steps = json.load(open(args.timetable))
    end = FIRST_RED + args.transitions * PERIOD + 15
    # The fake's start on CLOCK_MONOTONIC, from its first request's log line.
    while not os.path.exists(args.ci_log) or os.path.getsize(args.ci_log) == 0:
        time.sleep(0.1)
    first = json.loads(open(args.ci_log).readline())
    start = first["monotonic"] - first["t"]
    while time.monotonic() < start + end:
        time.sleep(1)
    sent = outputs(args.launcher_log)
    latencies = []
    for step in steps:
        if step["body"]["workflow_runs"][0]["conclusion"] != "failure":
            continue
        red = start + step["at"]
        after = [t for t in sent if t >= red]
        if not after:
            sys.exit("no command at the launcher after the red at %.1f s" % step["at"])
        latencies.append(after[0] - red)
    print("red to first command (s): median %.2f, worst %.2f, best %.2f over %d transitions"
          % (statistics.median(latencies), max(latencies), min(latencies), len(latencies)))
    print("each:", " ".join("%.2f" % t for t in latencies))
    # The idle minute, every poll answered 304: the CPU over the whole of it, and between the
    # polls alone (from 1 s after a poll to 1 s before the next).
    before, clock = cpu_seconds(args.watch), time.monotonic()
    between_used = between_spent = 0.0
    deadline = clock + IDLE - 5
    while time.monotonic() < deadline - 10:
        polls = sum(1 for _ in open(args.ci_log))
        while sum(1 for _ in open(args.ci_log)) == polls:
            time.sleep(0.05)
        time.sleep(1)
        cpu, at = cpu_seconds(args.watch), time.monotonic()
        time.sleep(7)
        between_used += cpu_seconds(args.watch) - cpu
        between_spent += time.monotonic() - at
    used, spent = cpu_seconds(args.watch) - before, time.monotonic() - clock
    print("idle watch CPU: %.3f%% of a core over %.0f s with its polls, %.3f%% between them "
          "(%.0f s)" % (100 * used / spent, spent, 100 * between_used / between_spent,
                        between_spent))
    watch, service = peak_kib(args.watch), peak_kib(args.service)
    print("peak RSS: watch %d KiB, idle service %d KiB, ratio %.3f"
          % (watch, service, watch / service))


def main():
    if sys.argv[1] == "timetable":
        json.dump(timetable(int(sys.argv[2])), sys.stdout)
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("command")
    parser.add_argument("--ci-log", required=True)
    parser.add_argument("--timetable", required=True)
    parser.add_argument("--launcher-log", required=True)
    parser.add_argument("--watch", type=int, required=True)
    parser.add_argument("--service", type=int, required=True)
    parser.add_argument("--transitions", type=int, default=10)
    measure(parser.parse_args())


if __name__ == "__main__":
    main()
