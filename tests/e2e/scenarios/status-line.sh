#!/bin/bash
# The status line of a long action on standard error. Cases (arguments: some of them, default
# all):
# - terminal: `korvanel --calibrate` with standard error a terminal: each stage of the
#   calibration appears in turn, the terminal is never silent for more than 3 s, and once the
#   status line is erased the terminal holds what a file does; `--fire --targets --fire` with
#   standard output on the same terminal ends with the table whole; `--aim` on a terminal one
#   column wide never moves the cursor off its row;
# - not_terminal: standard error a file, a pipe, or a terminal with TERM=dumb: no carriage
#   return and no escape sequence; the file and the pipe hold exactly the lines of the run, the
#   dumb terminal one plain line a stage besides;
# - held_terminal: the terminal's output held as Ctrl+S holds it, the status line blocked in
#   write(2): SIGTERM in the middle of the calibration stops the launcher within 0.5 s, status
#   143;
# - hand_off: with korvanel --service on a private session bus, `korvanel --calibrate` is
#   handed to it and its terminal shows the service's stages all the same, ending as the
#   command alone would, and on a terminal one column wide never moves the cursor off its row;
#   in a file it gets none of them.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/positions.sh"

# Long enough a travel that a stage goes on for seconds, short enough for a few runs a case.
travel=3000,3000,2400,2000
python=/usr/bin/python3
# Where held_tty.py is.
scenarios=$(cd "$(dirname "$0")" && pwd)

# Runs a command with standard error a terminal of its own (100 columns, or TTY_COLUMNS; TERM
# as given by the caller; standard output there too with TTY_STDOUT=1) and logs what comes out of it:
# "start T", "out T HEX" for each chunk read, "end T".
# In mode held the terminal's output is stopped first, as Ctrl+S stops it, and let go once the
# file RELEASE exists. Writes the command's pid to PIDFILE and ends with its status (128+n for
# a signal).
helper_dir=$(mktemp -d /tmp/e2e-status.XXXXXX)
tty_stderr=$helper_dir/tty-stderr.py
cat >"$tty_stderr" <<'EOF'
import errno, fcntl, os, select, struct, subprocess, sys, termios, time
from held_tty import hold_output

mode, log, pid_file, release = sys.argv[1:5]
master, slave = os.openpty()
columns = int(os.environ.get("TTY_COLUMNS", "100"))
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
attrs = termios.tcgetattr(slave)
attrs[1] &= ~termios.OPOST  # the bytes as written: no newline translation
attrs[0] |= termios.IXON
termios.tcsetattr(slave, termios.TCSANOW, attrs)
if mode == "held":
    hold_output(master, os.ttyname(slave), "tty-stderr")
out = open(log, "w")
out.write(f"start {time.monotonic():.3f}\n")
# TTY_STDOUT=1: standard output on the same terminal.
stdout = slave if os.environ.get("TTY_STDOUT") == "1" else None
child = subprocess.Popen(sys.argv[5:], stdin=subprocess.DEVNULL, stdout=stdout, stderr=slave)
os.close(slave)
with open(pid_file + ".new", "w") as f:
    f.write(f"{child.pid}\n")
os.rename(pid_file + ".new", pid_file)
released = mode != "held"
while True:
    if not released and os.path.exists(release):
        released = True
        os.write(master, b"\x11")  # Ctrl+Q
    ready, _, _ = select.select([master], [], [], 0.02)
    if not ready:
        continue
    try:
        data = os.read(master, 65536)
    except OSError as e:
        if e.errno == errno.EIO:  # every writer has gone
            break
        raise
    if not data:
        break
    out.write(f"out {time.monotonic():.3f} {data.hex()}\n")
    out.flush()
code = child.wait()
out.write(f"end {time.monotonic():.3f}\n")
out.close()
sys.exit(128 - code if code < 0 else code)
EOF

# What a log of tty-stderr.py says: WHAT is "statuses" (each text the status line was
# rewritten to, in order, one a line), "screen" (the lines a terminal shows at the end, the
# status line's rewrites and erasures applied), "silence" (the longest time in seconds with
# nothing written, from the start to the end), "raw" (everything written) or "rows COLUMNS"
# (how many rows the cursor went down on a terminal COLUMNS wide, as xterm moves it: a
# character that does not fit wraps first, \r goes back, \n goes down, \e[K moves nothing).
transcript=$helper_dir/transcript.py
cat >"$transcript" <<'EOF'
import re, sys

what, log = sys.argv[1], sys.argv[-1]
times, data = [], b""
for line in open(log):
    fields = line.split()
    times.append(float(fields[1]))
    if fields[0] == "out":
        data += bytes.fromhex(fields[2])
if what == "silence":
    print(f"{max(b - a for a, b in zip(times, times[1:])):.3f}")
elif what == "raw":
    sys.stdout.buffer.write(data)
elif what == "rows":
    columns, column, rows = int(sys.argv[2]), 0, 0
    for piece in re.split(rb"(\r|\n|\x1b\[K)", data):
        if piece == b"\r":
            column = 0
        elif piece == b"\n":
            column, rows = 0, rows + 1
        elif piece != b"\x1b[K":
            for _ in piece.decode():
                if column + 1 > columns:
                    column, rows = 0, rows + 1
                column += 1
    print(rows)
elif what == "statuses":
    for text in re.findall(rb"\r([^\r\n\x1b]+)\x1b\[K", data):
        print(text.decode())
else:
    lines, current = [], ""
    for piece in re.split(rb"(\r|\x1b\[K|\n)", data):
        if piece == b"\r" or piece == b"\x1b[K":
            current = "" if piece == b"\x1b[K" else current
        elif piece == b"\n":
            lines.append(current)
            current = ""
        else:
            current += piece.decode()
    sys.stdout.write("".join(l + "\n" for l in lines) + current)
EOF

# on_terminal MODE TERM [args...]: korvanel behind tty-stderr.py in the background, with TERM;
# sets korvanel_pid (korvanel itself) and tty_pid; the log is $work/tty.log.
on_terminal() {
    local mode=$1 term=$2
    shift 2
    rm -f "$helper_dir/pid" "$helper_dir/release"
    TERM=$term PYTHONPATH=$scenarios PYTHONDONTWRITEBYTECODE=1 "$python" "$tty_stderr" "$mode" "$work/tty.log" "$helper_dir/pid" \
        "$helper_dir/release" env --default-signal=INT,TERM "$KORVANEL" "$@" &
    tty_pid=$!
    helper_pids+=("$tty_pid")
    wait_until 20 "korvanel to start on its terminal" test -s "$helper_dir/pid"
    korvanel_pid=$(cat "$helper_dir/pid")
}
# wait_terminal SECONDS: until tty-stderr.py has ended; sets korvanel_status.
wait_terminal() {
    wait_until "$1" "korvanel on its terminal to end" process_ended "$tty_pid"
    wait "$tty_pid"
    korvanel_status=$?
    korvanel_pid=""
}
said_on_terminal() { "$python" "$transcript" "$@" "$work/tty.log"; }

# After a run on a terminal one column wide that says nothing of its own when it succeeds: the
# status line was drawn, and the cursor never left the row it started on.
expect_no_row_on_one_column() {
    local rewrites rows
    rewrites=$(said_on_terminal raw | tr -cd '\033' | wc -c)
    rows=$(said_on_terminal rows 1) || exit 1
    step "the terminal of one column: $rewrites rewrites and erasures, $rows rows down"
    [ "$rewrites" -gt 0 ] || fail "no status line was drawn: $(said_on_terminal raw | od -c | head)"
    [ "$rows" = 0 ] || fail "the status line took $rows rows: $(said_on_terminal raw | od -c | head)"
    expect_lines "the terminal at the end" "" "$(said_on_terminal screen)"
}

# A calibration's run, from the middle of both spans; the settings of their own.
calibration_launcher() {
    new_settings
    start_moving_launcher launcher 50 50 "$travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
}

case_terminal() {
    calibration_launcher
    step "korvanel --calibrate, standard error a terminal"
    on_terminal plain xterm --calibrate
    wait_terminal 120
    expect_status 0
    said_on_terminal statuses >"$work/statuses"
    step "status lines: $(uniq "$work/statuses" | wc -l) rewrites, e.g. $(grep -m1 'right' "$work/statuses")"
    local expected stage index=0
    # Each stage in turn, by the first rewrite that names it.
    for stage in "--calibrate: finding the corner" \
        "--calibrate: timing the travel to the right end stop" \
        "--calibrate: timing the travel to the left end stop" \
        "--calibrate: timing the travel to the upper end stop" \
        "--calibrate: timing the travel to the lower end stop"; do
        local at
        at=$(grep -n -m1 -F -- "$stage" "$work/statuses" | cut -d: -f1)
        [ -n "$at" ] || fail "the status line never said '$stage'"
        [ "$at" -gt "$index" ] || fail "'$stage' came before the stage it follows"
        index=$at
    done
    grep -qE -- '^--calibrate: timing the travel to the right end stop \([0-9]+\.[0-9] s\)$' \
        "$work/statuses" || fail "a long stage never said how long it had gone on"
    local silence
    silence=$(said_on_terminal silence) || exit 1
    step "the longest silence on the terminal: $silence s"
    expect_between "the longest silence (s)" "$silence" 0 3
    # The calibration says nothing of its own when it succeeds: the status line gone, the
    # terminal is as empty as a file would be.
    expect_lines "the terminal at the end" "" "$(said_on_terminal screen)"
    said_on_terminal raw | tail -c 3 | od -An -c | grep -q '033   \[   K' ||
        fail "the terminal does not end with the status line erased"

    step "korvanel --fire --targets --fire, standard output the same terminal"
    # The same chain with its output in a file: what the terminal must end with.
    "$KORVANEL" --fire --targets --fire >"$work/table" 2>"$work/korvanel.stderr" ||
        fail "korvanel --fire --targets --fire failed: $(cat "$work/korvanel.stderr")"
    [ ! -s "$work/korvanel.stderr" ] || fail "it said: $(cat "$work/korvanel.stderr")"
    TTY_STDOUT=1 on_terminal plain xterm --fire --targets --fire
    wait_terminal 60
    expect_status 0
    grep -q -- '--fire 1: shot 1 of 1' <(said_on_terminal statuses) ||
        fail "the shots were never said: $(said_on_terminal raw | od -c | head)"
    # The table whole, with no status line drawn into it.
    expect_lines "the terminal at the end" "$(cat "$work/table")" "$(said_on_terminal screen)"

    step "korvanel --aim 60,20, standard error a terminal one column wide"
    TTY_COLUMNS=1 on_terminal plain xterm --aim 60,20
    wait_terminal 60
    expect_status 0
    expect_no_row_on_one_column
    stop_launcher launcher
}

case_not_terminal() {
    local run control
    calibration_launcher
    step "korvanel --calibrate, standard error a file"
    run_korvanel 120 --calibrate
    expect_status 0
    [ ! -s "$work/korvanel.stderr" ] ||
        fail "standard error holds more than nothing: $(od -c "$work/korvanel.stderr" | head)"
    stop_launcher launcher

    # A run that has a line to say: no launcher to carry the chain out.
    step "korvanel --home with no launcher: the file, a pipe and the terminal hold the same"
    run_korvanel 60 --home
    expect_status 16
    cp "$work/korvanel.stderr" "$work/file.stderr"
    [ "$(wc -l <"$work/file.stderr")" = 1 ] || fail "not one line: $(cat "$work/file.stderr")"
    "$KORVANEL" --home 2>&1 >/dev/null | cat >"$work/pipe.stderr"
    cmp "$work/file.stderr" "$work/pipe.stderr" || fail "the pipe holds other bytes than the file"
    on_terminal plain xterm --home
    wait_terminal 60
    expect_status 16
    expect_lines "the terminal at the end" "$(cat "$work/file.stderr")" "$(said_on_terminal screen)"

    calibration_launcher
    step "korvanel --calibrate, standard error a pipe"
    "$KORVANEL" --calibrate 2>&1 >/dev/null | cat >"$work/pipe.stderr"
    [ ! -s "$work/pipe.stderr" ] ||
        fail "the pipe got more than nothing: $(od -c "$work/pipe.stderr" | head)"
    stop_launcher launcher

    calibration_launcher
    step "korvanel --calibrate, standard error a terminal with TERM=dumb"
    on_terminal plain dumb --calibrate
    wait_terminal 120
    expect_status 0
    said_on_terminal raw >"$work/dumb.stderr"
    control=$(tr -d '\n' <"$work/dumb.stderr" | tr -d '[:print:]' | od -An -c | xargs)
    [ -z "$control" ] || fail "the dumb terminal got control characters: $control"
    step "the dumb terminal: $(tr '\n' '|' <"$work/dumb.stderr")"
    expect_lines "one line a stage" "--calibrate: finding the corner
--calibrate: timing the travel to the right end stop
--calibrate: timing the travel to the left end stop
--calibrate: timing the travel to the upper end stop
--calibrate: timing the travel to the lower end stop" "$(cat "$work/dumb.stderr")"
    stop_launcher launcher
}

case_held_terminal() {
    calibration_launcher
    step "korvanel --calibrate, its terminal held with Ctrl+S"
    on_terminal held xterm --calibrate
    # Into the timing of the travels, where the status line is rewritten all the time.
    wait_until 60 "the calibration to time the travel to the right" output_bits launcher 0x08
    sleep 1
    local task blocked=""
    for task in /proc/"$korvanel_pid"/task/*; do
        local call fd
        read -r call fd _ <"$task/syscall" 2>/dev/null || continue
        [ "$call" = 1 ] && [ "$fd" = 0x2 ] && blocked=${task##*/}
    done
    [ -n "$blocked" ] || fail "no thread of korvanel waits on its held standard error"
    step "korvanel's thread $blocked waits in write(2) on the held terminal"
    local signalled t command
    signalled=$(now)
    step "SIGTERM to korvanel"
    kill -TERM "$korvanel_pid"
    wait_until 20 "korvanel to end after SIGTERM" process_ended "$korvanel_pid"
    step "korvanel ended $(ms_between "$signalled" "$(now)") ms after SIGTERM"
    touch "$helper_dir/release"
    wait_terminal 30
    expect_status 143
    read -r t command < <(timed_commands launcher | awk -v s="$signalled" '$1 >= s && $2 == "00" { print; exit }')
    [ -n "${t:-}" ] || fail "no stop after SIGTERM; the last: $(timed_commands launcher | tail -n1)"
    step "the stop came $(ms_between "$signalled" "$t") ms after SIGTERM"
    awk -v a="$signalled" -v b="$t" 'BEGIN { exit !(b - a <= 0.5) }' ||
        fail "the stop came $(ms_between "$signalled" "$t") ms after SIGTERM, more than 500"
    last_is_stop launcher || fail "the last output to the launcher is not the stop"
    stop_launcher launcher
}

case_hand_off() {
    calibration_launcher
    step "a private session bus, and korvanel --service on it"
    dbus-daemon --session --nofork --print-address >"$work/bus.address" 2>"$work/bus.stderr" &
    helper_pids+=($!)
    wait_until 20 "the session bus to give its address" grep -q '^unix:' "$work/bus.address"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")
    export DBUS_SESSION_BUS_ADDRESS
    env --default-signal=INT,TERM "$KORVANEL" --service 2>"$work/service.stderr" &
    local service=$!
    helper_pids+=("$service")
    wait_until 30 "korvanel --service to own its name" eval \
        '[ "$(timeout 20 gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner io.github.korvanel.Korvanel1)" = "(true,)" ]'
    wait_until 30 "the service to claim the launcher" logged 1 launcher open

    step "korvanel --calibrate handed to it, standard error a terminal"
    # Every property read on the bus while it runs: the stages come as the service announces
    # them, not by asking over and over.
    dbus-monitor --session "type='method_call',interface='org.freedesktop.DBus.Properties'" \
        >"$work/reads" 2>&1 &
    local monitor=$!
    helper_pids+=("$monitor")
    wait_until 20 "dbus-monitor to listen" grep -q NameAcquired "$work/reads"
    on_terminal plain xterm --calibrate
    wait_terminal 120
    expect_status 0
    kill "$monitor"
    logged 1 launcher output || fail "the launcher got nothing"
    said_on_terminal statuses >"$work/statuses"
    step "status lines: $(uniq "$work/statuses" | wc -l) rewrites"
    local stage
    for stage in finding "right end stop" "left end stop" "upper end stop" "lower end stop"; do
        grep -q -- "^--calibrate: .*$stage" "$work/statuses" ||
            fail "the handed-over calibration never said '$stage'"
    done
    local reads
    reads=$(grep -c 'member=Get' "$work/reads")
    step "property reads while it ran: $reads"
    [ "$reads" -le 2 ] || fail "the command read properties $reads times: $(grep -A3 'member=Get' "$work/reads" | head -40)"
    expect_lines "the terminal at the end" "" "$(said_on_terminal screen)"

    step "korvanel --aim 60,20 handed to it, standard error a terminal one column wide"
    TTY_COLUMNS=1 on_terminal plain xterm --aim 60,20
    wait_terminal 60
    expect_status 0
    expect_no_row_on_one_column

    step "the same, standard error a file"
    run_korvanel 120 --calibrate
    expect_status 0
    [ ! -s "$work/korvanel.stderr" ] ||
        fail "standard error holds more than nothing: $(od -c "$work/korvanel.stderr" | head)"
    kill -TERM "$service"
    wait_until 30 "korvanel --service to end" process_ended "$service"
    unset DBUS_SESSION_BUS_ADDRESS
    stop_launcher launcher
}

cases=(terminal not_terminal held_terminal hand_off)
run_cases "$@"
