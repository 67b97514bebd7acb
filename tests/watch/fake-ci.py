#!/usr/bin/env python3
"""A fake CI for the watch's tests: an HTTP server on 127.0.0.1 only that answers each
request with the next step of a script, logs every request, and stops by itself.

    fake-ci.py --script SCRIPT.json --log LOG.jsonl --port-file FILE [--address 127.0.0.1]
               [--lifetime SECONDS]

The script is a JSON list of steps, taken in order; the last one is repeated once the list
is used up. Where the steps have "at" (seconds since the start), the step in force is instead
the last one whose time has come, whatever was asked before. A step is an object:
    status     the HTTP status (200)
    headers    more headers, {"ETag": "\"abc\""}
    body       a JSON value sent as the body, or
    raw        a string sent as it is, or
    size       that many bytes of "[" sent (an answer too large to read)
    delay      seconds to wait before answering
    hang       true: accept, read the request, and never answer (until the lifetime ends)
    if_none_match  when the request's If-None-Match equals this, answer 304 instead
    reset_in   with a rate limit's headers: X-RateLimit-Reset is this many seconds from now
Each request's line in the log: {"t": seconds since start, "path": ..., "headers": {...},
"step": N, "start": t, "end": t, "monotonic": CLOCK_MONOTONIC at the start}. Two requests
at once show as overlapping start/end.
"""
import argparse
import json
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

START = time.monotonic()


def now():
    return round(time.monotonic() - START, 3)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        server = self.server
        with server.lock:
            if "at" in server.steps[0]:
                index = max(i for i, s in enumerate(server.steps) if s["at"] <= now())
            else:
                index = min(server.taken, len(server.steps) - 1)
            server.taken += 1
            step = server.steps[index]
        started = now()
        entry = {"t": started, "path": self.path, "headers": dict(self.headers.items()),
                 "step": index, "start": started, "monotonic": time.monotonic()}
        if step.get("hang"):
            server.record(entry)
            time.sleep(server.lifetime)
            return
        if step.get("delay"):
            time.sleep(step["delay"])
        status = step.get("status", 200)
        headers = dict(step.get("headers", {}))
        if "reset_in" in step:
            headers["X-RateLimit-Reset"] = str(int(time.time() + step["reset_in"]))
        inm = step.get("if_none_match")
        if inm is not None and self.headers.get("If-None-Match") == inm:
            status, body = 304, b""
        elif "raw" in step:
            body = step["raw"].encode()
        elif "size" in step:
            body = None
        elif "body" in step:
            body = json.dumps(step["body"]).encode()
        else:
            body = b""
        try:
            self.send_response(status)
            for name, value in headers.items():
                self.send_header(name, value)
            length = step["size"] if body is None else len(body)
            if status != 304:
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(length))
            self.end_headers()
            if body is None:
                chunk = b"[" * 65536
                sent = 0
                while sent < length:
                    part = chunk[: min(len(chunk), length - sent)]
                    self.wfile.write(part)
                    sent += len(part)
            elif status != 304:
                self.wfile.write(body)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            entry["cut"] = True
        entry["end"] = now()
        server.record(entry)


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, steps, log, lifetime):
        super().__init__((address, 0), Handler)
        self.steps = steps
        self.log = log
        self.lifetime = lifetime
        self.taken = 0
        self.lock = threading.Lock()

    def record(self, entry):
        with self.lock:
            with open(self.log, "a", encoding="utf-8") as out:
                out.write(json.dumps(entry) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--lifetime", type=float, default=120)
    args = parser.parse_args()
    if not args.address.startswith("127."):
        sys.exit("fake-ci: loopback addresses only")
    with open(args.script, encoding="utf-8") as script:
        steps = json.load(script)
    if not steps:
        steps = [{"status": 500}]
    open(args.log, "w", encoding="utf-8").close()
    server = Server(args.address, steps, args.log, args.lifetime)
    # Stops by itself, whatever the test does.
    threading.Timer(args.lifetime, server.shutdown).start()
    with open(args.port_file + ".tmp", "w", encoding="utf-8") as out:
        out.write(str(server.server_address[1]))
    os.replace(args.port_file + ".tmp", args.port_file)
    server.serve_forever()
    os._exit(0)


if __name__ == "__main__":
    main()
