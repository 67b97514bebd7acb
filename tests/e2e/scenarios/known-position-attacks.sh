#!/bin/bash
# Known positions against what a desk and a bad launcher do to them. Cases (arguments: some
# of them, default all):
# - targets_paused_terminal: --targets in the middle of a chain with standard output held (a
#   terminal stopped with Ctrl+S, a pipe nobody reads and a table of 10,000 targets): the
#   motion before it still ends on time, the chain goes on, and SIGTERM or SIGINT stop the
#   launcher at once; a shot before it is one shot of its length;
# - second_launcher_mid_chain: a second launcher plugged in during a chain of aims and shots,
#   during --fire 3 and during --calibrate: the chain stays with the launcher it homed;
# - false_stop: a right stop that shows for 25 ms as the launcher passes 40% of its pan is not
#   taken for the end of the span, by an aim or by a calibration;
# - stuck_stop: a right stop that sticks from 40% on: the aim does not report success short of
#   its target, and says which stop is wrong;
# - slower_recalibrate: a launcher twice as slow as its calibration: --calibrate still times
#   it, and --home, when it gives up, points to --calibrate;
# - slower_aim_to_end: a launcher a quarter slower than its calibration: an aim at the ends of
#   the span drives on until both end stops show.
# Cases note their faults and go on, so one run shows all of them.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/positions.sh"

# Travel times short enough for a few runs a case, the tilt slow enough for the aim's tolerance
# on a busy machine's emulated CPUs (see aiming.sh).
travel=3000,3000,2400,2000

# Notes instead of failing, so that a case shows each of its faults: note_near WHAT VALUE
# EXPECTED TOLERANCE and note_status EXPECTED.
note_near() {
    near "$2" "$3" "$4" || problem "$1 is $2, expected $3 within $4"
}
note_status() {
    [ "$korvanel_status" = "$1" ] ||
        problem "korvanel exited with status $korvanel_status, expected $1; it said: $(tr '\n' ' ' <"$work/korvanel.stderr")"
}
# note_aimed NAME PAN TILT: launcher NAME points at PAN and TILT degrees (270 by 45) within
# aim_tolerance, or a problem is noted.
note_aimed() {
    launcher_position "$1"
    step "launcher $1 at pan $position_pan% tilt $position_tilt%, input $position_report"
    note_near "the pan of launcher $1 (%)" "$position_pan" "$(percent_of "$2" 270)" "$aim_tolerance"
    note_near "the tilt of launcher $1 (%)" "$position_tilt" "$(percent_of "$3" 45)" "$aim_tolerance"
}
# note_said TEXT: korvanel's last run said TEXT (grep -E) on standard error, or a problem.
note_said() {
    grep -qE -- "$1" "$work/korvanel.stderr" ||
        problem "korvanel did not say /$1/; it said: $(tr '\n' ' ' <"$work/korvanel.stderr")"
}
said() { step "korvanel said: $(tr '\n' ' ' <"$work/korvanel.stderr")"; }

# Standard output held. The helper runs the command with standard output a terminal whose
# output is stopped as Ctrl+S stops it, or a pipe that nobody reads, writes the command's pid
# to PIDFILE, lets the output go once RELEASE exists and ends with the command's status. A
# Ctrl+C typed there would restart the terminal's output (n_tty starts it again on a signal
# character), so the signals come with kill, as from another terminal.
helper_dir=$(mktemp -d /tmp/e2e-helper.XXXXXX)
held_output=$helper_dir/held-output.py
cat >"$held_output" <<'EOF'
import errno, os, subprocess, sys, time
from held_tty import hold_output

mode, pid_file, release = sys.argv[1:4]
if mode == "pty":
    reader, writer = os.openpty()
    hold_output(reader, os.ttyname(writer), "held-output")
else:
    reader, writer = os.pipe()
child = subprocess.Popen(sys.argv[4:], stdin=subprocess.DEVNULL, stdout=writer)
os.close(writer)
with open(pid_file + ".new", "w") as f:
    f.write(f"{child.pid}\n")
os.rename(pid_file + ".new", pid_file)
released = False
while child.poll() is None:
    if not released and os.path.exists(release):
        released = True
        os.set_blocking(reader, False)
        if mode == "pty":
            os.write(reader, b"\x11")  # Ctrl+Q
    if released:
        try:
            while os.read(reader, 65536):
                pass
        except OSError as e:
            if e.errno not in (errno.EAGAIN, errno.EIO):
                raise
    time.sleep(0.02)
sys.exit(128 - child.returncode if child.returncode < 0 else child.returncode)
EOF
# Debian's own, which scripts/deps.sh installs: not whichever python3 comes first on PATH.
python=/usr/bin/python3
# Where held_tty.py is.
scenarios=$(cd "$(dirname "$0")" && pwd)

# start_held MODE [args...]: korvanel behind held standard output (MODE pty or pipe), its
# stderr in $work/korvanel.stderr; sets korvanel_pid (korvanel itself) and held_pid.
start_held() {
    local mode=$1
    shift
    rm -f "$helper_dir/pid" "$helper_dir/release"
    PYTHONPATH=$scenarios PYTHONDONTWRITEBYTECODE=1 "$python" "$held_output" "$mode" "$helper_dir/pid" "$helper_dir/release" \
        env --default-signal=INT,TERM "$KORVANEL" "$@" 2>"$work/korvanel.stderr" &
    held_pid=$!
    helper_pids+=("$held_pid")
    wait_until 20 "korvanel to start behind held output" test -s "$helper_dir/pid"
    korvanel_pid=$(cat "$helper_dir/pid")
}
release_held() { touch "$helper_dir/release"; }
# wait_held SECONDS: until the helper has ended; sets korvanel_status.
wait_held() {
    wait_until "$1" "korvanel behind held output to end" process_ended "$held_pid"
    wait "$held_pid"
    korvanel_status=$?
    korvanel_pid=""
}

# let_go NAME BIT: where launcher NAME was when an output first let go of BIT (a direction)
# after one that held it: sets let_pan and let_tilt (percent); status 1 when none did.
let_go() {
    local line
    line=$(awk -v bit="$2" '/"event":"output"/ && match($0, /"command":[0-9]+/) {
        held = int((substr($0, RSTART + 10, RLENGTH - 10) + 0) / bit) % 2
        if (held) seen = 1
        else if (seen) { print; exit } }' "$work/$1.log")
    [[ $line =~ \"pan_percent\":([0-9.]+),\"tilt_percent\":([0-9.]+) ]] || return 1
    let_pan=${BASH_REMATCH[1]} let_tilt=${BASH_REMATCH[2]}
}

# signal_stops SIGNAL STATUS: SIGNAL to korvanel; it must stop the launcher "launcher" within
# 0.5 s, unless it stood still already, and end with STATUS. When it does not end, the held output is let go after 5 s, to see
# what it does then.
signal_stops() {
    local signalled t command
    signalled=$(now)
    step "SIG$1 to korvanel"
    kill -"$1" "$korvanel_pid"
    if ! wait_or_note 5 "korvanel to end after SIG$1 with its output held" process_ended "$korvanel_pid"; then
        step "letting the output go"
        release_held
    fi
    wait_held 60
    step "korvanel ended with status $korvanel_status $(ms_between "$signalled" "$(now)") ms after SIG$1"
    note_status "$2"
    local before
    before=$(timed_commands launcher | awk -v s="$signalled" '$1 < s { c = $2 } END { print c }')
    # The time is taken before kill runs, which on the guest's emulated CPUs takes a few ms:
    # a command the chain sent in that moment was on its way before the signal came. Any other
    # output before the stop, or a stop later than 0.5 s, holds the stop up.
    local early
    early=$(timed_commands launcher | awk -v s="$signalled" \
        '$1 >= s && $2 == "00" { exit } $1 >= s + 0.05 { print $2 " at " int(($1 - s) * 1000) " ms" }')
    [ -z "$early" ] || problem "after SIG$1, before the stop: $early"
    read -r t command < <(timed_commands launcher | awk -v s="$signalled" '$1 >= s && $2 == "00" { print; exit }')
    if [ -z "${t:-}" ]; then
        [ "$before" = 00 ] ||
            problem "no stop to the launcher after SIG$1; the last: $(timed_commands launcher | tail -n1)"
    else
        step "the stop after SIG$1 came $(ms_between "$signalled" "$t") ms after it"
        awk -v a="$signalled" -v b="$t" 'BEGIN { exit !(b - a <= 0.5) }' ||
            problem "the stop came $(ms_between "$signalled" "$t") ms after SIG$1, more than 500"
    fi
    last_is_stop launcher || problem "the last output to the launcher is not the stop"
}

# held_aims MODE: --aim 200,30 --targets --aim 60,10 behind held output MODE, from the corner:
# the first aim lets go of each axis on its target, the second moves the launcher, and SIGTERM
# in the middle of it stops the launcher at once.
held_aims() {
    start_moving_launcher launcher 0 0 "$travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    start_held "$1" --aim 200,30 --targets --aim 60,10
    # Reading 10,000 targets takes a while on emulated CPUs.
    wait_until 60 "the first aim to move" output_bits launcher 0x08
    # The first aim needs Right and Up alone; Left is the second aim's.
    if wait_or_note 15 "the second aim to move (Left)" output_bits launcher 0x04; then
        sleep 0.3
    else
        launcher_position launcher
        step "meanwhile: launcher at pan $position_pan% tilt $position_tilt%, sent: $(commands launcher | xargs)"
    fi
    signal_stops TERM 143
    # The next action may follow without a stop between: where each axis was let go.
    if let_go launcher 0x08; then
        step "the first aim let go of Right at pan $let_pan%"
        note_near "the pan where the first aim let go of Right (%)" "$let_pan" "$(percent_of 200 270)" "$aim_tolerance"
    else
        problem "the first aim never let go of Right, before it ended"
    fi
    if let_go launcher 0x01; then
        step "the first aim let go of Up at tilt $let_tilt%"
        note_near "the tilt where the first aim let go of Up (%)" "$let_tilt" "$(percent_of 30 45)" "$aim_tolerance"
    else
        problem "the first aim never let go of Up, before it ended"
    fi
    step "sent: $(commands launcher | xargs)"
    said
    stop_launcher launcher
}

case_targets_paused_terminal() {
    step "terminal held with Ctrl+S: --aim 200,30 --targets --aim 60,10, SIGTERM in the second"
    calibrated_settings "$travel" "[targets]" "alice=120,10" "bob=30,40"
    held_aims pty

    step "a pipe nobody reads, 10,000 targets: the same chain"
    local -a targets
    mapfile -t targets < <(awk 'BEGIN { for (i = 1; i <= 10000; ++i)
        printf "target%05d=%d,%d\n", i, i % 270, i % 45 }')
    calibrated_settings "$travel" "[targets]" "${targets[@]}"
    held_aims pipe

    step "terminal held: --fire --targets --home, SIGINT while homing"
    calibrated_settings "$travel" "[fire]" "shot_ms=1000"
    start_moving_launcher launcher 80 80 "$travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    start_held pty --fire --targets --home
    wait_until 30 "the shot" output_bits launcher 0x10
    # Homing drives Left and Down from 80%: about 2.4 s.
    wait_or_note 10 "homing to move (Left+Down) after the shot" output_bits launcher 0x06 &&
        sleep 0.3
    local fired ended
    fired=$(output_time_of launcher 10) || exit 1
    ended=$(timed_commands launcher | awk -v f="$fired" '$1 > f { print $1; exit }')
    if [ -z "$ended" ]; then
        problem "Fire is still held $(ms_between "$fired" "$(now)") ms after it began"
    else
        step "Fire held $(ms_between "$fired" "$ended") ms"
        awk -v a="$fired" -v b="$ended" 'BEGIN { exit !(b - a >= 0.9 && b - a <= 1.5) }' ||
            problem "Fire held $(ms_between "$fired" "$ended") ms, not one shot of 1000"
    fi
    signal_stops INT 130
    step "sent: $(commands launcher | xargs)"
    [ "$(shots_fired launcher)" = 1 ] || problem "$(shots_fired launcher) shots, expected 1"
    said
    stop_launcher launcher
}

# plug_second_after NAME MS: once launcher "first" has its first output, MS later, launcher NAME
# plugged in.
plug_second_after() {
    wait_until 30 "the first output to launcher first" logged 1 first output
    sleep "$(awk -v ms="$2" 'BEGIN { print ms / 1000 }')"
    step "plugging in launcher $1"
    start_moving_launcher "$1" 50 50 "$travel"
}
# note_untouched NAME: launcher NAME got no command but the stop.
note_untouched() {
    local moved
    moved=$(commands "$1" | grep -v '^00$' | xargs)
    [ -z "$moved" ] || problem "launcher $1 got $moved; all: $(commands "$1" | xargs)"
}

case_second_launcher_mid_chain() {
    calibrated_settings "$travel" "[fire]" "shot_ms=300"
    # From the corner the first aim moves at once: the second launcher comes in its motion.
    step "--aim 200,30 --fire --aim 60,10 --fire from the corner, launcher second plugged in 0.4 s in"
    start_moving_launcher first 0 0 "$travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    start_korvanel --aim 200,30 --fire --aim 60,10 --fire
    plug_second_after second 400
    wait_korvanel 90
    note_status 0
    said
    step "first got: $(commands first | xargs); second got: $(commands second | xargs)"
    note_untouched second
    note_aimed first 60 10
    [ "$(shots_fired first)" = 2 ] || problem "launcher first fired $(shots_fired first) times, not 2"
    stop_launcher first
    stop_launcher second

    step "--fire 3, launcher second plugged in after the first shot began"
    calibrated_settings "$travel" "[fire]" "shot_ms=700"
    start_moving_launcher first 50 50 "$travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    start_korvanel --fire 3
    plug_second_after second 100
    wait_korvanel 60
    note_status 0
    said
    step "first got: $(commands first | xargs); second got: $(commands second | xargs)"
    note_untouched second
    [ "$(shots_fired first)" = 3 ] || problem "launcher first fired $(shots_fired first) times, not 3"
    stop_launcher first
    stop_launcher second

    step "--calibrate, launcher second plugged in 0.4 s in, while homing"
    new_settings
    start_moving_launcher first 50 50 "$travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    start_korvanel --calibrate
    plug_second_after second 400
    wait_korvanel 120
    note_status 0
    said
    grep -q "blocked" "$work/korvanel.stderr" && problem "korvanel asked whether the launcher is blocked"
    step "first got: $(commands first | xargs); second got: $(commands second | xargs)"
    note_untouched second
    note_travel_kept "$travel"
    stop_launcher first
    stop_launcher second
}

# note_travel_kept TRAVEL: the settings file keeps travel times within 5% of TRAVEL (as
# --travel takes it) under the launcher's port (the virtual launcher's phys), or a problem is
# noted for each that is not.
note_travel_kept() {
    local -a want
    IFS=, read -r -a want <<<"$1"
    local key index=0 kept
    [ -f "$settings" ] || {
        problem "no settings file kept"
        return
    }
    step "settings after: $(tr '\n' ' ' <"$settings")"
    for key in right_ms left_ms up_ms down_ms; do
        if kept=$(awk -v want="travel korvanel-virtual-launcher/$key" '
            /^\[.*\]$/ { section = substr($0, 2, length($0) - 2); next }
            { eq = index($0, "="); if (eq && section "/" substr($0, 1, eq - 1) == want) {
                  print substr($0, eq + 1); found = 1; exit } }
            END { exit !found }' "$settings"); then
            note_near "travel/$key (launcher ${want[index]} ms)" "$kept" "${want[index]}" \
                "$(awk -v e="${want[index]}" 'BEGIN { print e * 0.05 }')"
        else
            problem "no travel/$key kept"
        fi
        index=$((index + 1))
    done
}

# From 20% the homing stays left of 40%: the launcher passes it first on the way out.
case_false_stop() {
    local fault=(--false-stop right@40%:25ms)
    step "--aim 200,30, the right stop showing 25 ms at 40% of the pan"
    calibrated_settings "$travel"
    start_moving_launcher launcher 20 20 "$travel" "${fault[@]}"
    wait_for_node 1941 8021 >/dev/null || exit 1
    run_korvanel 60 --aim 200,30
    expect_false_stop_played launcher
    step "status $korvanel_status; sent: $(commands launcher | xargs)"
    said
    note_status 0
    note_aimed launcher 200 30
    stop_launcher launcher

    step "--calibrate, the same right stop"
    new_settings
    start_moving_launcher launcher 20 20 "$travel" "${fault[@]}"
    wait_for_node 1941 8021 >/dev/null || exit 1
    run_korvanel 120 --calibrate
    expect_false_stop_played launcher
    step "status $korvanel_status; sent: $(commands launcher | xargs)"
    said
    note_status 0
    note_travel_kept "$travel"
    stop_launcher launcher
}
# expect_false_stop_played NAME: the launcher did show the right stop short of its limit.
expect_false_stop_played() {
    local line
    line=$(grep '"event":"input".*"report":"..08' "$work/$1.log" | head -n1)
    [[ $line =~ \"pan_percent\":([0-9.]+) ]] || fail "launcher $1 never showed its right stop"
    step "the right stop first showed at pan ${BASH_REMATCH[1]}%"
    expect_between "where the right stop first showed (pan %)" "${BASH_REMATCH[1]}" 39 45
}

case_stuck_stop() {
    step "--aim 200,30, the right stop sticking from 40% of the pan"
    calibrated_settings "$travel"
    start_moving_launcher launcher 20 20 "$travel" --stuck-stop right@40%
    wait_for_node 1941 8021 >/dev/null || exit 1
    run_korvanel 60 --aim 200,30
    step "status $korvanel_status; sent: $(commands launcher | xargs)"
    said
    launcher_position launcher
    step "launcher at pan $position_pan% tilt $position_tilt%, input $position_report"
    note_status 13
    note_said "[Rr]ight"
    stop_launcher launcher
}

# run_on_slower CALIBRATED TRAVEL PAN TILT SECONDS ARGS...: settings calibrated at CALIBRATED,
# a launcher that takes TRAVEL started at PAN%:TILT%, and korvanel ARGS on it; says what it
# sent and printed.
run_on_slower() {
    local calibrated=$1 travel=$2 pan=$3 tilt=$4 seconds=$5
    shift 5
    calibrated_settings "$calibrated"
    start_moving_launcher launcher "$pan" "$tilt" "$travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    run_korvanel "$seconds" "$@"
    step "status $korvanel_status; sent: $(commands launcher | xargs)"
    said
}

case_slower_recalibrate() {
    local calibrated=3000,2600,1800,1400 slower=6000,5200,3600,2800
    step "--calibrate, calibrated $calibrated, the launcher $slower, from 90%:90%"
    run_on_slower "$calibrated" "$slower" 90 90 120 --calibrate
    note_status 0
    note_travel_kept "$slower"
    stop_launcher launcher

    step "--home, calibrated $calibrated, the launcher $slower, from 90%:90%"
    run_on_slower "$calibrated" "$slower" 90 90 60 --home
    launcher_position launcher
    step "launcher at pan $position_pan% tilt $position_tilt%, input $position_report"
    case $korvanel_status in
    0) [ "$position_report" = "$(end_stops left down)" ] ||
        problem "homing ended with status 0 away from the corner" ;;
    13) note_said "calibrate" ;;
    *) note_status 13 ;;
    esac
    stop_launcher launcher
}

case_slower_aim_to_end() {
    local calibrated=2000,2000,1600,1600 slower=2500,2500,2000,2000
    step "--aim 270,45, calibrated $calibrated, the launcher $slower"
    run_on_slower "$calibrated" "$slower" 50 50 60 --aim 270,45
    note_status 0
    launcher_position launcher
    step "launcher at pan $position_pan% tilt $position_tilt%, input $position_report"
    [ "$position_report" = "$(end_stops up right)" ] ||
        problem "the launcher shows input $position_report at pan $position_pan% tilt $position_tilt%, not both end stops ($(end_stops up right))"
    stop_launcher launcher
}

cases=(targets_paused_terminal second_launcher_mid_chain false_stop stuck_stop slower_recalibrate
    slower_aim_to_end)
run_cases "$@"
