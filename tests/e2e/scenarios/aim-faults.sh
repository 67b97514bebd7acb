#!/bin/bash
# What goes wrong around homing and aiming, against the moving launcher: bad input is refused
# before anything is sent (status 10), an aim without travel times asks for a calibration
# (13), no launcher at all is said (16), end stops that never show end the homing at its bound
# with the launcher stopped (13), SIGTERM in the middle of an aim stops it (143), and Ctrl+Z
# in the middle of one stops it until fg, when the aim carries on to its target.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/positions.sh"
source "$(dirname "$0")/jobs.sh"

# Each row: what is wrong | the settings file: "travel" (the launcher's travel times), or
# "only" (nothing else), then ';' and further lines | korvanel's arguments | a pattern its line
# on stderr must match ({file} stands for the settings file). Every one exits with 10 and
# sends nothing to the launcher plugged in.
bad_inputs=(
    "unknown target|travel;[targets];alice=120,10;bob=30,40|--aim carl|carl.*alice.*bob"
    "unknown target after a good aim|travel;[targets];alice=120,10|--aim 100,20 --aim carl|carl.*alice"
    "pan beyond the span|travel|--aim 300,10|300"
    "tilt beyond a span set in the file|travel;[span];tilt_degrees=30|--aim 10,40|40"
    "negative pan|travel|--aim -5,10|-5"
    "saved target outside the span|travel;[targets];far=400,10|--aim far|{file}.*far.*400"
    "not an INI file|only;{\"travel\": {\"right_ms\": 6300}}|--aim 10,10|{file}"
    "travel time not a number|only;[travel];right_ms=fast;left_ms=6100;up_ms=1200;down_ms=1000|--home|{file}.*right_ms.*fast"
    "span not a number|travel;[span];pan_degrees=wide|--aim 10,10|{file}.*pan_degrees.*wide"
    "shot length not a number|travel;[fire];shot_ms=short|--fire|{file}.*shot_ms.*short"
    "--aim without a value|travel|--home --aim|--aim"
    "--fire 0 after an aim|travel|--aim 100,20 --fire 0|--fire"
    "not an action|travel|--aim 100,20 --jump|--jump"
    "mistyped action|travel|--aim 100,20 --frie|'--frie': not an action; did you mean --fire\\?"
    "mistyped target|travel;[targets];alice=120,10;bob=30,40|--aim alcie|no target \"alcie\"; did you mean alice\\?"
    "unknown option|travel|--hom|unknown option \"--hom\"; did you mean --home\\?"
)

case_bad_input() {
    start_moving_launcher bad 50 50 "$default_travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    local row what file args pattern
    for row in "${bad_inputs[@]}"; do
        IFS='|' read -r what file args pattern <<<"$row"
        step "$what: korvanel $args"
        local -a lines
        IFS=';' read -r -a lines <<<"$file"
        if [ "${lines[0]}" = only ]; then
            new_settings "${lines[@]:1}"
        else
            calibrated_settings "$default_travel" "${lines[@]:1}"
        fi
        # shellcheck disable=SC2086
        run_korvanel 30 $args
        [ "$korvanel_status" = 10 ] ||
            fail "$what: status $korvanel_status, expected 10; said: $(cat "$work/korvanel.stderr")"
        expect_said "${pattern//\{file\}/$settings}"
        step "said: $(cat "$work/korvanel.stderr")"
    done
    expect_nothing_sent bad
    expect_position bad 50 50 0 "$(end_stops)"
    stop_launcher bad
}

# An aim with no travel times: nothing is sent, and the line says how to get them.
case_not_calibrated() {
    start_moving_launcher uncalibrated 50 50 "$default_travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    new_settings "[targets]" "alice=120,10"
    run_korvanel 30 --aim 100,20
    expect_status 13
    expect_said "korvanel --calibrate"
    step "said: $(cat "$work/korvanel.stderr")"
    stop_launcher uncalibrated
    expect_nothing_sent uncalibrated
}

# No launcher at all: korvanel says so and ends with 16.
case_no_launcher() {
    has_hidraw_node 1941 8021 && fail "a launcher is still plugged in"
    calibrated_settings "$default_travel"
    local args
    for args in "--aim 100,20" "--home"; do
        step "korvanel $args, no launcher"
        # shellcheck disable=SC2086
        run_korvanel 60 $args
        expect_status 16
        expect_said "no launcher"
        step "said: $(cat "$work/korvanel.stderr")"
    done
}

# Broken end-stop switches: homing drives Left+Down for 1.5 times the calibrated travel of the
# slower of the two (Left, 6100 ms: 9150 ms), then stops and says why.
case_end_stops_never_show() {
    calibrated_settings "$default_travel"
    start_moving_launcher blind 50 50 "$default_travel" --no-end-stops
    wait_for_node 1941 8021 >/dev/null || exit 1
    run_korvanel 60 --home
    expect_status 13
    expect_said "end stops? never showed" \
        "is the launcher blocked, or are its end stops not working\?"
    step "said: $(cat "$work/korvanel.stderr"); sent: $(commands blind | xargs)"
    expect_lines "what homing sent" "06 00" "$(commands blind | xargs)"
    local driven
    driven=$(ms_between "$(output_time blind 1)" "$(output_time blind 2)")
    step "Left+Down held $driven ms"
    expect_between "how long homing drove (ms)" "$driven" 9100 9500
    stop_launcher blind
    expect_position blind 0 0 0 "$(end_stops)"
}

# start_aim_from_corner NAME TRAVEL PAN,TILT STARTER: launcher NAME in the lower left corner
# with the travel times TRAVEL, korvanel calibrated for them and started by STARTER
# (start_korvanel or start_job) with --aim PAN,TILT; returns once both axes move.
start_aim_from_corner() {
    local name=$1 travel=$2 aim=$3 starter=$4
    calibrated_settings "$travel"
    start_moving_launcher "$name" 0 0 "$travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    "$starter" --aim "$aim"
    wait_until 60 "the aim to move both axes" grep -q '"event":"output".*"raw":"0009' \
        "$work/$name.log"
}

# SIGTERM while both axes move: the stop is the last report, the launcher stays where it
# stopped, and the process ends as SIGTERM ends it.
case_sigterm_mid_aim() {
    step "korvanel --aim 250,40 from the corner, SIGTERM once it moves"
    start_aim_from_corner aborted "$default_travel" 250,40 start_korvanel
    sleep 0.5
    kill -TERM "$korvanel_pid"
    wait_korvanel 30
    expect_status 143
    step "sent: $(commands aborted | xargs)"
    expect_stopped_last aborted
    launcher_position aborted
    local pan=$position_pan tilt=$position_tilt
    step "stopped at pan $pan% tilt $tilt%"
    # Stopped on the way: well short of 92.6% and 88.9%.
    expect_between "pan where it stopped (%)" "$pan" 1 80
    sleep 0.5
    expect_position aborted "$pan" "$tilt" 0
    stop_launcher aborted
}

# Ctrl+Z while both axes move: the launcher stops at once and gets nothing while korvanel is
# stopped; after SIGCONT the aim goes on for what was left of it and ends on its target. The
# tilt is slow enough for the aim's tolerance to exceed what the emulator adds on a busy
# machine (see aiming.sh).
case_ctrl_z_mid_aim() {
    step "korvanel --aim 200,30 from the corner, Ctrl+Z once it moves"
    start_aim_from_corner paused 6300,6100,3000,2500 200,30 start_job
    sleep 0.8
    kill -TSTP "$korvanel_pid"
    wait_until 20 "korvanel to stop" is_stopped "$korvanel_pid"
    wait_until 5 "the stop to reach the launcher" last_is_stop paused
    local sent
    sent=$(commands paused | wc -l)
    launcher_position paused
    local pan=$position_pan tilt=$position_tilt
    step "stopped at pan $pan% tilt $tilt%"
    expect_between "pan where it stopped (%)" "$pan" 1 60
    sleep 2 # stopped for a while: the launcher stands still and gets nothing
    expect_position paused "$pan" "$tilt" 0
    [ "$(commands paused | wc -l)" = "$sent" ] ||
        fail "the launcher got '$(commands paused | tail -n +"$((sent + 1))" | xargs)' while korvanel was stopped"
    step "SIGCONT"
    kill -CONT "$korvanel_pid"
    wait_korvanel 60
    expect_status 0
    step "sent: $(commands paused | xargs)"
    # What was left, each command once: both axes again, then pan alone (the tilt has less
    # left), then the stop; or, on a machine slow enough that the tilt was done before Ctrl+Z,
    # pan alone and the stop.
    local resumed expected="09 08 00"
    resumed=$(commands paused | tail -n +"$((sent + 1))" | xargs)
    commands paused | head -n "$sent" | grep -qx 08 && expected="08 00"
    [ "$resumed" = "$expected" ] ||
        fail "after SIGCONT the launcher got '$resumed', not '$expected'"
    expect_aimed paused 200 30
    stop_launcher paused
}

cases=(bad_input not_calibrated no_launcher end_stops_never_show sigterm_mid_aim ctrl_z_mid_aim)
run_cases "$@"
