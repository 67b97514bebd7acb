#!/bin/bash
# korvanel --home and --calibrate against the moving launcher: homing finds the lower left
# corner from anywhere, letting go of each direction as its end stop shows; calibration times
# the launcher's travel in each direction and keeps it in the settings file, with the keys it
# does not own left as they were.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/positions.sh"

# How late korvanel may let go of a direction after its end stop showed: the next input report
# (10 ms) and the emulated guest's slowness.
let_go_ms=200

# expect_let_go NAME DIRECTION STOP_REGEX: once launcher NAME's input shows the end stop (an
# input report matching STOP_REGEX), no later output holds DIRECTION (a command bit), and the
# first one after it comes within let_go_ms.
expect_let_go() {
    local name=$1 bit=$2 stop t command first=""
    stop=$(input_time "$name" "$3") || exit 1
    while read -r t command; do
        awk -v t="$t" -v stop="$stop" 'BEGIN { exit !(t >= stop) }' || continue
        (((16#$command & bit) == 0)) ||
            fail "launcher $name: command $command after its stop showed (bit $bit)"
        [ -n "$first" ] || first=$(ms_between "$stop" "$t")
    done < <(timed_commands "$name")
    [ -n "$first" ] || fail "launcher $name: no output after its stop showed"
    expect_between "time from the end stop to letting go (ms)" "$first" 0 "$let_go_ms"
}

# Homing from different places: what korvanel sends is Left and Down alone, each let go at its
# stop, and it ends stopped in the corner with both stops showing. Start positions in percent.
case_home_from_starts() {
    local start pan tilt
    for start in 100:100 0:100 100:0; do
        IFS=: read -r pan tilt <<<"$start"
        step "korvanel --home from pan $pan% tilt $tilt%"
        new_settings
        start_moving_launcher "home-$pan-$tilt" "$pan" "$tilt" "$default_travel"
        wait_for_node 1941 8021 >/dev/null || exit 1
        run_korvanel 60 --home
        expect_status 0
        local name=home-$pan-$tilt command
        step "sent: $(commands "$name" | xargs)"
        for command in $(commands "$name"); do
            (((16#$command & ~0x06) == 0)) || fail "homing sent command $command"
        done
        expect_stopped_last "$name"
        expect_withheld_at_stops "$name"
        [ "$pan" = 0 ] || expect_let_go "$name" 4 '^..04'
        [ "$tilt" = 0 ] || expect_let_go "$name" 2 '^80'
        expect_position "$name" 0 0 0 "$(end_stops left down)"
        stop_launcher "$name"
    done
}

# Already in the corner: nothing to drive, and nothing pushes against the stops.
case_home_in_corner() {
    new_settings
    start_moving_launcher corner 0 0 "$default_travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    run_korvanel 60 --home
    expect_status 0
    step "sent: $(commands corner | xargs)"
    expect_withheld_at_stops corner
    ! logged 1 corner output || expect_stopped_last corner
    expect_position corner 0 0 0 "$(end_stops left down)"
    stop_launcher corner
}

# Calibration from the middle of nowhere: home, then Right, Left, Up and Down, each from stop
# to stop; the four times go into the file under the launcher's port, the keys korvanel does not
# own stay.
case_calibrate() {
    # Travel times far enough apart that a time kept under the wrong key shows.
    local launcher_travel=2500,3300,1500,900
    new_settings "[span]" "pan_degrees=300" "tilt_degrees=60" "[fire]" "shot_ms=500" \
        "[targets]" "alice=120,10"
    start_moving_launcher calibrate 60 40 "$launcher_travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    step "korvanel --calibrate, launcher travel $launcher_travel"
    run_korvanel 120 --calibrate >"$work/korvanel.stdout"
    expect_status 0
    step "sent: $(commands calibrate | xargs)"
    # Homing (Left+Down, then Left once the lower stop shows), then the four travels in turn.
    expect_lines "the motions sent, stops left out" "06 04 08 04 01 02" \
        "$(commands calibrate | grep -v '^00$' | xargs)"
    expect_stopped_last calibrate
    expect_fire_alone calibrate
    expect_position calibrate 0 0 0 "$(end_stops left down)"
    step "settings after: $(tr '\n' ' ' <"$settings")"
    local key expected index=0 measured
    local -a launcher_ms
    IFS=, read -r -a launcher_ms <<<"$launcher_travel"
    for key in right_ms left_ms up_ms down_ms; do
        expected=${launcher_ms[index]}
        index=$((index + 1))
        # Kept under the launcher's port: the virtual launcher's phys.
        measured=$(settings_value "travel korvanel-virtual-launcher/$key") || exit 1
        # The report period (10 ms) and the way through the kernel both ways add to what
        # korvanel measures; on the emulated CPUs of a busy guest, tens of ms.
        expect_near "travel/$key (launcher $expected ms)" "$measured" "$expected" \
            "$(awk -v e="$expected" 'BEGIN { print e * 0.05 }')"
    done
    # Every other key stays as it was written.
    expect_lines "the keys korvanel does not own" "300 60 500 120,10" \
        "$(settings_value span/pan_degrees) $(settings_value span/tilt_degrees) $(settings_value fire/shot_ms) $(settings_value targets/alice)"
    # It said what it kept, and where: the times as the file now has them.
    local section="travel korvanel-virtual-launcher" kept="" shown=""
    for key in right_ms left_ms up_ms down_ms; do
        measured=$(settings_value "$section/$key") || exit 1
        kept+="${kept:+ }$key=$measured"
        shown+="${shown:+, }${key%_ms} $measured ms"
    done
    expect_lines "what --calibrate said" "Calibrated: $kept, kept in $settings under [$section]" \
        "$(cat "$work/korvanel.stdout")"
    # --targets shows the times just measured, those of the launcher plugged in.
    run_korvanel 30 --targets >"$work/korvanel.stdout"
    expect_status 0
    expect_lines "the Travel line of --targets" "Travel:   korvanel-virtual-launcher: $shown" \
        "$(grep '^Travel:' "$work/korvanel.stdout")"
    stop_launcher calibrate
}

# A settings file that cannot be written: the whole travel is done, then the times measured
# are given on the line that ends it with 15, so they can be put in by hand; the file stays.
case_calibrate_read_only() {
    local launcher_travel=2500,3300,1500,900
    new_settings "[targets]" "alice=120,10"
    local before
    before=$(cat "$settings")
    # Read-only for root too: a read-only mount of the file itself.
    mount --bind "$settings" "$settings" && mount -o remount,bind,ro "$settings" ||
        fail "cannot make $settings read-only"
    start_moving_launcher read-only 60 40 "$launcher_travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    run_korvanel 120 --calibrate >"$work/korvanel.stdout"
    umount "$settings" || fail "cannot unmount $settings"
    expect_status 15
    expect_lines "standard output" "" "$(cat "$work/korvanel.stdout")"
    expect_stopped_last read-only
    expect_lines "the settings file" "$before" "$(cat "$settings")"
    local line
    line=$(grep -E "^korvanel: $settings: cannot be written: it is read-only; the times measured, to put under \[travel korvanel-virtual-launcher\] by hand: right_ms=[0-9]+ left_ms=[0-9]+ up_ms=[0-9]+ down_ms=[0-9]+$" \
        "$work/korvanel.stderr") || fail "no line with the times; korvanel said: $(cat "$work/korvanel.stderr")"
    # The times given are the launcher's.
    local key expected index=0 measured
    local -a launcher_ms
    IFS=, read -r -a launcher_ms <<<"$launcher_travel"
    for key in right_ms left_ms up_ms down_ms; do
        expected=${launcher_ms[index]}
        index=$((index + 1))
        measured=$(grep -oE "$key=[0-9]+" <<<"$line" | cut -d= -f2)
        expect_near "$key given (launcher $expected ms)" "$measured" "$expected" \
            "$(awk -v e="$expected" 'BEGIN { print e * 0.05 }')"
    done
    stop_launcher read-only
}

cases=(home_from_starts home_in_corner calibrate calibrate_read_only)
run_cases "$@"
