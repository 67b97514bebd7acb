"""A client of korvanel on the session bus (DBUS_SESSION_BUS_ADDRESS), for session-bus.sh.

Prints one JSON line for each thing it sees, times on the clock of the launcher logs
(CLOCK_MONOTONIC):
  call [--after FILE] METHOD SIGNATURE ARGS [METHOD SIGNATURE ARGS...]
      each call in turn on one connection, ARGS a JSON list; a line for each answer:
      {"method", "sent", "answered", "reply": [...]} or {..., "error": NAME, "message": TEXT}.
      With --after, connected first, {"event": "ready"}, then waiting (up to a minute) for FILE
      to exist: started ahead, its start-up (seconds on the guest's emulated CPUs) is not in
      the moment it calls.
  monitor
      {"event": "ready"} once it listens, then {"event": "changed", "t", "changed": {...}}
      for every PropertiesChanged of korvanel's object, until it is killed
  own MODE
      owns korvanel's name as a program that is not korvanel, with an object whose Run
      replies at once with nothing (MODE ok), never replies (silent) or is always Busy (busy);
      {"event": "ready"} once it owns the name, {"event": "called", "method"} for each call,
      until it is killed
  flood CONNECTIONS CALLS MIX
      CONNECTIONS connections, each sending CALLS calls at once without waiting for an answer;
      MIX a JSON list of [KIND, METHOD, SIGNATURE, ARGS], taken in turn. One line once all
      are answered: {"outcomes": {KIND: {ANSWER: COUNT}}, "started", "answered": {ANSWER:
      [FIRST, LAST]}}, ANSWER "reply" or the error's name.
  storm [--after FILE] SECONDS CONNECTIONS CALLS MIX
      CONNECTIONS connections that keep CALLS calls in flight between them for SECONDS: each
      answer sends the next call; with --after, the SECONDS count from FILE, as for call. MIX a JSON list of [KIND, INTERFACE, METHOD, SIGNATURE,
      ARGS], taken in turn. {"event": "storming", "t"} once the first answers have come back,
      then one line once all are answered: {"outcomes": {KIND: {ANSWER: COUNT}}, "calls",
      "slowest_ms": {KIND: MS}}.
"""
import json
import os
import sys
import time

import dbus
import dbus.bus
import dbus.mainloop.glib

# GLib's main loop only where one runs: importing it takes seconds on the guest's emulated CPUs.
GLib = None


def main_loop():
    global GLib
    from gi.repository import GLib as glib
    GLib = glib
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    return GLib.MainLoop()

NAME = "io.github.korvanel.Korvanel1"
PATH = "/io/github/korvanel/Korvanel1"
INTERFACE = NAME
# Longer than any action here: a call is answered when its action has ended.
CALL_TIMEOUT_S = 120


def say(**fields):
    print(json.dumps(fields, separators=(",", ":")), flush=True)


def plain(value):
    """What the bus gave, as JSON has it."""
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, float):
        return float(value)
    if isinstance(value, int):
        return int(value)
    if isinstance(value, str):
        return str(value)
    return repr(value)


def after_option(args):
    """FILE of a leading --after FILE, and the arguments after it."""
    if args[:1] == ["--after"]:
        return args[1], args[2:]
    return None, args


def wait_for(after):
    """Once connected: {"event": "ready"}, then up to a minute for the file `after`."""
    if not after:
        return
    say(event="ready", t=time.monotonic())
    deadline = time.monotonic() + 60
    while not os.path.exists(after):
        if time.monotonic() > deadline:
            sys.exit("bus_client: %s never came" % after)
        time.sleep(0.01)


def call(args):
    after, args = after_option(args)
    if not args or len(args) % 3:
        sys.exit("bus_client: call [--after FILE] METHOD SIGNATURE ARGS...")
    bus = dbus.SessionBus()
    wait_for(after)
    for i in range(0, len(args), 3):
        method, signature, given = args[i], args[i + 1], json.loads(args[i + 2])
        sent = time.monotonic()
        try:
            reply = bus.call_blocking(NAME, PATH, INTERFACE, method, signature, given,
                                      timeout=CALL_TIMEOUT_S)
            say(method=method, sent=sent, answered=time.monotonic(),
                reply=[] if reply is None else plain(reply if isinstance(reply, tuple) else [reply]))
        except dbus.exceptions.DBusException as e:
            say(method=method, sent=sent, answered=time.monotonic(), error=e.get_dbus_name(),
                message=e.get_dbus_message())


def monitor():
    loop = main_loop()
    bus = dbus.SessionBus()

    def changed(interface, properties, invalidated):
        say(event="changed", t=time.monotonic(), interface=str(interface),
            changed=plain(properties), invalidated=plain(invalidated))

    # The match is in place when this returns: nothing announced after "ready" is missed.
    bus.add_signal_receiver(changed, "PropertiesChanged", "org.freedesktop.DBus.Properties",
                            None, PATH)
    say(event="ready", t=time.monotonic())
    loop.run()


def own(mode):
    import dbus.service
    loop = main_loop()
    bus = dbus.SessionBus()

    class Impostor(dbus.service.Object):
        @dbus.service.method(INTERFACE, in_signature="as", out_signature="",
                             async_callbacks=("ok", "err"))
        def Run(self, actions, ok, err):
            say(event="called", method="Run", actions=[str(a) for a in actions])
            if mode == "ok":
                ok()
            elif mode == "busy":
                err(dbus.DBusException("busy", name=NAME + ".Error.Busy"))

        @dbus.service.method(INTERFACE, in_signature="", out_signature="")
        def Stop(self):
            say(event="called", method="Stop")

    Impostor(bus, PATH)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    say(event="ready", name=str(name.get_name()))
    loop.run()


def flood(connections, calls, mix):
    loop = main_loop()
    buses = [dbus.bus.BusConnection(dbus.bus.BusConnection.TYPE_SESSION)
             for _ in range(connections)]
    outcomes = {}
    answered = {}
    left = [connections * calls]

    def answer(kind, outcome):
        t = time.monotonic()
        counts = outcomes.setdefault(kind, {})
        counts[outcome] = counts.get(outcome, 0) + 1
        first_last = answered.setdefault(outcome, [t, t])
        first_last[1] = t
        left[0] -= 1
        if left[0] == 0:
            loop.quit()

    def gave_up():
        answer("deadline", "%d calls unanswered" % left[0])
        loop.quit()

    started = time.monotonic()
    for n in range(calls):
        for c, bus in enumerate(buses):
            kind, method, signature, given = mix[(n * connections + c) % len(mix)]
            bus.call_async(NAME, PATH, INTERFACE, method, signature, given,
                           reply_handler=lambda *_, kind=kind: answer(kind, "reply"),
                           error_handler=lambda e, kind=kind: answer(kind, e.get_dbus_name()),
                           timeout=CALL_TIMEOUT_S)
    GLib.timeout_add_seconds(CALL_TIMEOUT_S + 10, gave_up)
    loop.run()
    say(outcomes=outcomes, started=started, answered=answered)


def storm(seconds, connections, calls, mix, after=None):
    loop = main_loop()
    buses = [dbus.bus.BusConnection(dbus.bus.BusConnection.TYPE_SESSION)
             for _ in range(connections)]
    outcomes = {}
    slowest = {}
    state = {"sent": 0, "left": 0, "told": False}
    wait_for(after)
    until = time.monotonic() + seconds

    def send(bus):
        kind, interface, method, signature, given = mix[state["sent"] % len(mix)]
        state["sent"] += 1
        state["left"] += 1
        sent = time.monotonic()
        bus.call_async(NAME, PATH, interface, method, signature, given,
                       reply_handler=lambda *_: answer(bus, kind, sent, "reply"),
                       error_handler=lambda e: answer(bus, kind, sent, e.get_dbus_name()),
                       timeout=CALL_TIMEOUT_S)

    def answer(bus, kind, sent, outcome):
        t = time.monotonic()
        counts = outcomes.setdefault(kind, {})
        counts[outcome] = counts.get(outcome, 0) + 1
        slowest[kind] = max(slowest.get(kind, 0), int((t - sent) * 1000))
        state["left"] -= 1
        if not state["told"] and state["sent"] >= 2 * calls:
            state["told"] = True
            say(event="storming", t=t)
        if t < until:
            send(bus)
        elif state["left"] == 0:
            loop.quit()

    for n in range(calls):
        send(buses[n % connections])
    GLib.timeout_add_seconds(seconds + CALL_TIMEOUT_S, loop.quit)
    loop.run()
    say(outcomes=outcomes, calls=state["sent"], unanswered=state["left"], slowest_ms=slowest)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    what, args = sys.argv[1], sys.argv[2:]
    if what == "call":
        call(args)
    elif what == "monitor":
        monitor()
    elif what == "own" and len(args) == 1:
        own(args[0])
    elif what == "flood" and len(args) == 3:
        flood(int(args[0]), int(args[1]), json.loads(args[2]))
    elif what == "storm" and len(after_option(args)[1]) == 4:
        after, args = after_option(args)
        storm(float(args[0]), int(args[1]), int(args[2]), json.loads(args[3]), after)
    else:
        sys.exit(__doc__)


main()
