"""Holding a terminal's output as Ctrl+S holds it, for the scenarios' helpers."""
import os
import sys
import time


def hold_output(master, slave_name, who):
    """Types Ctrl+S on the terminal whose master side is `master`, and returns once its output
    is stopped: once a write that must not block would block; until then the bytes go by."""
    os.write(master, b"\x13")
    probe = os.open(slave_name, os.O_WRONLY | os.O_NONBLOCK | os.O_NOCTTY)
    deadline = time.monotonic() + 10
    while True:
        try:
            os.write(probe, b".")
        except BlockingIOError:
            break
        if time.monotonic() > deadline:
            sys.exit(f"{who}: the terminal did not stop its output")
        time.sleep(0.01)
    os.close(probe)
