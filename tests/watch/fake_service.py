#!/usr/bin/python3
"""A stand-in for the korvanel that serves the session bus, for the watch's tests: owns
io.github.korvanel.Korvanel1 on DBUS_SESSION_BUS_ADDRESS and logs each Aim and Fire it is
asked, one JSON line each ({"t", "method", "arg", "answer"}).

    fake_service.py LOG [busy N] [nolauncher]

busy N: the first N calls answer Busy (another action runs); nolauncher: every Aim answers
NoLauncher. Otherwise each call succeeds at once. "ready" goes to standard output once the
name is owned; it ends on SIGTERM or after five minutes.
"""
import json
import signal
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "io.github.korvanel.Korvanel1"
PATH = "/io/github/korvanel/Korvanel1"
ERROR = "io.github.korvanel.Korvanel1.Error."


class Refused(dbus.DBusException):
    def __init__(self, name, text):
        super().__init__(text, name=ERROR + name)


class Korvanel(dbus.service.Object):
    def __init__(self, bus, log, busy, no_launcher):
        super().__init__(bus, PATH)
        self.log = log
        self.busy = busy
        self.no_launcher = no_launcher

    def record(self, method, arg, answer):
        with open(self.log, "a", encoding="utf-8") as out:
            out.write(json.dumps({"t": time.monotonic(), "method": method, "arg": arg,
                                  "answer": answer}) + "\n")

    def answer(self, method, arg):
        if self.busy > 0:
            self.busy -= 1
            self.record(method, arg, "Busy")
            raise Refused("Busy", "another action is running")
        if method == "Aim" and self.no_launcher:
            self.record(method, arg, "NoLauncher")
            raise Refused("NoLauncher", "no launcher is plugged in")
        self.record(method, arg, "ok")

    @dbus.service.method(NAME, in_signature="s", out_signature="")
    def Aim(self, name):
        self.answer("Aim", str(name))

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def Fire(self, shots):
        self.answer("Fire", int(shots))


def main():
    log = sys.argv[1]
    args = sys.argv[2:]
    busy = int(args[args.index("busy") + 1]) if "busy" in args else 0
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    service = Korvanel(bus, log, busy, "nolauncher" in args)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    GLib.timeout_add_seconds(300, loop.quit)
    print("ready", flush=True)
    loop.run()
    del name, service


if __name__ == "__main__":
    main()
