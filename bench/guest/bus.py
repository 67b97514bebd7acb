#!/usr/bin/python3
"""Times requests on the session bus to the first command at the launcher, and the idle
service's peak memory beside the window's (run by bus.sh in the end-to-end guest).

Every stamp is CLOCK_MONOTONIC: the launcher's log and time.monotonic() share it. Each round
runs (a) and (b) in alternating order on one service, then (c) with none; the targets
alternate, so every request moves the launcher."""
import argparse
import json
import os
import signal
import statistics
import subprocess
import time

import dbus

NAME = "io.github.korvanel.Korvanel1"
PATH = "/io/github/korvanel/Korvanel1"
TARGETS = [(80.0, 12.0), (190.0, 33.0)]


class LauncherLog:
    """The output reports the launcher logged, read as its log grows."""

    def __init__(self, path):
        self.path = path

    def first_move_after(self, since, within=30.0):
        """The stamp of the first output report after `since` that is not a stop."""
        deadline = time.monotonic() + within
        while time.monotonic() < deadline:
            with open(self.path, encoding="utf-8") as log:
                for line in log:
                    if '"event":"output"' not in line:
                        continue
                    event = json.loads(line)
                    if event["t"] > since and event["raw"][2:4] != "00":
                        return event["t"]
            time.sleep(0.01)
        raise RuntimeError("the launcher got no command after %.3f" % since)


def wait_for(what, test, within=30.0):
    deadline = time.monotonic() + within
    while time.monotonic() < deadline:
        if test():
            return
        time.sleep(0.01)
    raise RuntimeError("timed out waiting for " + what)


def peak_kib(pid):
    with open("/proc/%d/status" % pid, encoding="ascii") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM for %d" % pid)


def end(process):
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=30)


class Bench:
    def __init__(self, korvanel, log):
        self.korvanel = korvanel
        self.log = LauncherLog(log)
        self.bus = dbus.SessionBus()
        self.turn = 0

    def target(self):
        self.turn += 1
        return TARGETS[self.turn % 2]

    def owned(self):
        return bool(self.bus.name_has_owner(NAME))

    def start_service(self):
        service = subprocess.Popen([self.korvanel, "--service"])
        wait_for("the service to own its name", self.owned)
        return service

    def aim_at(self):
        pan, tilt = self.target()
        korvanel = dbus.Interface(self.bus.get_object(NAME, PATH, introspect=False), NAME)
        start = time.monotonic()
        korvanel.AimAt(dbus.Double(pan), dbus.Double(tilt), timeout=120)
        return self.log.first_move_after(start) - start

    def round_trip(self):
        """A call the service answers at once (GetAll): what the bus and this client cost."""
        properties = dbus.Interface(self.bus.get_object(NAME, PATH, introspect=False),
                                    "org.freedesktop.DBus.Properties")
        start = time.monotonic()
        properties.GetAll(NAME, timeout=30)
        return time.monotonic() - start

    def command(self):
        pan, tilt = self.target()
        start = time.monotonic()
        status = subprocess.run([self.korvanel, "--aim", "%g,%g" % (pan, tilt)],
                                timeout=120, check=False).returncode
        if status != 0:
            raise RuntimeError("korvanel --aim ended with %d" % status)
        return self.log.first_move_after(start) - start

    def exec_floor(self, runs, core_start):
        """What starting a process costs here: korvanel --version (the same binary, no Qt
        application) and a bare Qt Core program, the least any command that hands over can
        take."""
        floors = {"korvanel --version": [self.korvanel, "--version"],
                  "a bare QCoreApplication": [core_start]}
        times = {}
        for label, args in floors.items():
            values = []
            for _ in range(runs):
                start = time.monotonic()
                subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               check=True, timeout=60)
                values.append(time.monotonic() - start)
            times[label] = statistics.median(values) * 1000
        return times

    def latencies(self, rounds):
        times = {"a": [], "b": [], "c": [], "trip": []}
        for round_ in range(rounds):
            service = self.start_service()
            times["trip"].append(self.round_trip())
            for kind in ("ab" if round_ % 2 == 0 else "ba"):
                times[kind].append(self.aim_at() if kind == "a" else self.command())
            end(service)
            wait_for("the name to be free", lambda: not self.owned())
            times["c"].append(self.command())
        return times

    def memory(self, rounds, settle=3.0):
        """Peak RSS of each, idle with the launcher claimed, `settle` seconds after start."""
        peaks = {"service": [], "window": []}
        for round_ in range(rounds):
            for kind in (("service", "window") if round_ % 2 == 0 else ("window", "service")):
                args = [self.korvanel] + (["--service"] if kind == "service" else [])
                env = dict(os.environ, QT_QPA_PLATFORM="xcb")
                process = subprocess.Popen(args, env=env)
                wait_for(kind + " to own the name", self.owned)
                time.sleep(settle)  # idle on purpose: the figure is what idling costs
                peaks[kind].append(peak_kib(process.pid))
                end(process)
                wait_for("the name to be free", lambda: not self.owned())
        return peaks


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--korvanel", required=True)
    parser.add_argument("--launcher-log", required=True)
    parser.add_argument("--core-start", required=True)
    parser.add_argument("--rounds", type=int, default=10)
    args = parser.parse_args()
    bench = Bench(args.korvanel, args.launcher_log)

    times = bench.latencies(args.rounds)
    median = {kind: statistics.median(values) * 1000 for kind, values in times.items()}
    for kind, label in (("a", "AimAt on the service"), ("b", "korvanel --aim handed over"),
                        ("c", "korvanel --aim alone")):
        values = [value * 1000 for value in times[kind]]
        print("request to first command, %-27s median %7.1f ms, worst %7.1f ms (%d runs)"
              % (label + ":", median[kind], max(values), len(values)))
    print("a GetAll round trip to the service (the bus and this client): median %.1f ms"
          % median["trip"])
    print("ratio (a)/(c) %.3f, (b)/(c) %.3f (goal: at most 0.2 each); (a) within a 50 ms tick: %s"
          % (median["a"] / median["c"], median["b"] / median["c"],
             "yes" if max(times["a"]) <= 0.050 else "no"))

    for label, value in bench.exec_floor(args.rounds, args.core_start).items():
        print("process start alone, %-27s median %7.1f ms" % (label + ":", value))

    peaks = bench.memory(max(3, args.rounds // 3))
    service = statistics.median(peaks["service"])
    window = statistics.median(peaks["window"])
    print("idle peak RSS: service %d KiB, window %d KiB, ratio %.3f (goal: at most 0.6)"
          % (service, window, service / window))


if __name__ == "__main__":
    main()
