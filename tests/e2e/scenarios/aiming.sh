#!/bin/bash
# korvanel --aim and --fire against the moving launcher, calibrated as it really moves (the
# settings file holds its travel times): each korvanel homes first, then moves both axes at
# once and ends within aim_tolerance of each span of the target; shots are fired with the
# launcher still; a chain homes once. --targets prints the table and sends nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/positions.sh"

# The usual launcher with a slower tilt: 1.5% of its tilt span is some 40 ms rather than 18.
# A command reaches the launcher up to tens of ms late on the guest's emulated CPUs when the
# machine is busy (once 100 ms); on 18 ms that would be the emulator's error, not korvanel's.
aim_travel=6300,6100,3000,2500

# expect_homed_then_both NAME: launcher NAME reached the lower left corner, and what followed
# moved both axes together (Right+Up) at some point.
expect_homed_then_both() {
    reached_corner "$1" || fail "launcher $1 never reached the corner: korvanel did not home"
    local after
    after=$(awk '/"event":"input".*"report":"8004/ { corner = 1 }
                 corner && /"event":"output"/ { print }' "$work/$1.log" | grep -c '"raw":"0009')
    [ "$after" -ge 1 ] ||
        fail "launcher $1: no Right+Up after homing; sent $(commands "$1" | xargs)"
}

# aim_from NAME START_PAN START_TILT PAN TILT [ARG]: a launcher at START percent, korvanel
# --aim ARG (PAN,TILT by default), and the launcher ends at PAN,TILT degrees of the default span.
aim_from() {
    local name=$1 start_pan=$2 start_tilt=$3 pan=$4 tilt=$5 arg=${6:-$4,$5}
    step "korvanel --aim $arg from pan $start_pan% tilt $start_tilt%"
    start_moving_launcher "$name" "$start_pan" "$start_tilt" "$aim_travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    run_korvanel 60 --aim "$arg"
    expect_status 0
    step "sent: $(commands "$name" | xargs)"
    expect_stopped_last "$name"
    expect_withheld_at_stops "$name"
    [ "$(shots_fired "$name")" = 0 ] || fail "an aim fired"
    expect_aimed "$name" "$pan" "$tilt"
    stop_launcher "$name"
}

# Targets inside the span from starts all over it, a fractional one among them. The starts
# show no end stop: one that did would tell korvanel where that axis is.
case_aim_from_starts() {
    calibrated_settings "$aim_travel"
    local row
    for row in "97 95 135 22.5" "2 3 200.5 40" "50 20 30 5" "85 90 250.25 10"; do
        # shellcheck disable=SC2086
        set -- $row
        aim_from "aim-$1-$2" "$@"
        expect_homed_then_both "aim-$1-$2"
    done
}

# Targets at the far ends of the span: korvanel drives into the end stops, which then show.
case_span_ends() {
    calibrated_settings "$aim_travel"
    aim_from far-corner 20 30 270 45
    expect_position far-corner 100 100 0 "$(end_stops right up)"
}

# A saved target, in a span the user has set: the degrees measure that span.
case_named_target() {
    calibrated_settings "$aim_travel" "[span]" "pan_degrees=300" \
        "tilt_degrees=60" "[targets]" "alice=75,45" "bob=290.5,3"
    start_moving_launcher named 90 10 "$aim_travel"
    local node
    node=$(wait_for_node 1941 8021) || exit 1
    step "korvanel --aim alice (75,45 of 300 by 60 degrees)"
    run_korvanel 60 --aim alice
    expect_status 0
    expect_stopped_last named
    expect_aimed named 75 45 300 60
    grep -q '^korvanel\.' "$work/korvanel.stderr" &&
        fail "a log line with no --debug: $(cat "$work/korvanel.stderr")"
    # --debug reaches the window's program, which runs the chain: each command sent is logged.
    step "korvanel --debug --aim bob (290.5,3)"
    run_korvanel 60 --debug --aim bob
    expect_status 0
    expect_stopped_last named
    expect_aimed named 290.5 3 300 60
    expect_said "^korvanel\.link: [0-9.]+ sent $node: 00" "^korvanel\.actions: "
    stop_launcher named
}

# A chain: one homing for both aims, two shots at the first target and one at the second
# (where each shot is fired is in the launcher's log), Fire never with a motion, then --home.
case_chain() {
    calibrated_settings "$aim_travel" "[fire]" "shot_ms=300"
    start_moving_launcher chain 40 80 "$aim_travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    step "korvanel --aim 100,20 --fire 2 --aim 10,5 --fire --home"
    run_korvanel 90 --aim 100,20 --fire 2 --aim 10,5 --fire --home
    expect_status 0
    step "sent: $(commands chain | xargs)"
    expect_fire_alone chain
    expect_stopped_last chain
    expect_withheld_at_stops chain
    expect_lines "shots (Fire reports, the launcher's count)" "3 3" \
        "$(shots_fired chain) $(grep '"event":"output"' "$work/chain.log" | tail -n1 |
            sed -n 's/.*"shots":\([0-9]*\)}$/\1/p')"
    # Where each shot went: the output event of each Fire carries the position.
    local shot=0 line pan tilt
    while read -r line; do
        shot=$((shot + 1))
        [[ $line =~ \"pan_percent\":([0-9.]+),\"tilt_percent\":([0-9.]+) ]] ||
            fail "no position in $line"
        pan=${BASH_REMATCH[1]} tilt=${BASH_REMATCH[2]}
        step "shot $shot at pan $pan% tilt $tilt%"
        if [ $shot -le 2 ]; then
            expect_near "pan of shot $shot (%)" "$pan" "$(percent_of 100 270)" "$aim_tolerance"
            expect_near "tilt of shot $shot (%)" "$tilt" "$(percent_of 20 45)" "$aim_tolerance"
        else
            expect_near "pan of shot $shot (%)" "$pan" "$(percent_of 10 270)" "$aim_tolerance"
            expect_near "tilt of shot $shot (%)" "$tilt" "$(percent_of 5 45)" "$aim_tolerance"
        fi
    done < <(grep '"event":"output".*"raw":"0010' "$work/chain.log")
    # Each shot holds Fire for shot_ms: from the Fire report to the next one, as the launcher
    # got them; each may reach it tens of ms late on the guest's busy emulated CPUs.
    local n
    for n in 1 2 3; do
        local fire_at next_at held
        fire_at=$(output_time_of chain 10 "$n") || exit 1
        next_at=$(awk -v t="$fire_at" '/"event":"output"/ { s = $0; sub(/^\{"t":/, "", s)
                     sub(/,.*/, "", s); if (s + 0 > t + 0) { print s; exit } }' "$work/chain.log")
        held=$(ms_between "$fire_at" "$next_at")
        expect_between "Fire held for shot $n (ms)" "$held" 250 450
    done
    # Homed once: the corner shows at the start and after the --home at the end, never between
    # the first shot and the last.
    local first_fire last_fire between
    first_fire=$(output_time_of chain 10 1) || exit 1
    last_fire=$(output_time_of chain 10 3) || exit 1
    between=$(awk -v a="$first_fire" -v b="$last_fire" '/"event":"input"/ {
                  t = $0; sub(/^\{"t":/, "", t); sub(/,.*/, "", t)
                  if (t + 0 > a + 0 && t + 0 < b + 0) print }' "$work/chain.log" |
        grep -c '"report":"\(80\|..04\)')
    [ "$between" = 0 ] || fail "an end stop showed between the shots: homed again?"
    expect_position chain 0 0 0 "$(end_stops left down)"
    stop_launcher chain
}

# --targets: the table on standard output, names and degrees; nothing sent, with a launcher
# and without one.
case_show_targets() {
    calibrated_settings "$aim_travel" "[targets]" "alice=120,10" "bob=30.5,40"
    start_moving_launcher table 50 50 "$aim_travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    run_korvanel 30 --targets >"$work/targets.out"
    expect_status 0
    step "korvanel --targets printed: $(cat "$work/targets.out")"
    grep -q "^Settings: $settings\$" "$work/targets.out" || fail "the table does not name $settings"
    grep -q '^Travel: .*right 6300 ms, left 6100 ms, up 3000 ms, down 2500 ms$' \
        "$work/targets.out" || fail "the table does not show the travel"
    grep -qE '^alice +120 +10$' "$work/targets.out" || fail "the table does not show alice"
    grep -qE '^bob +30\.5 +40$' "$work/targets.out" || fail "the table does not show bob"
    stop_launcher table
    expect_nothing_sent table
    step "korvanel --targets, no launcher"
    run_korvanel 30 --targets >"$work/targets-alone.out"
    expect_status 0
    cmp -s "$work/targets.out" "$work/targets-alone.out" ||
        fail "the table differs without a launcher: $(cat "$work/targets-alone.out")"
}

cases=(aim_from_starts span_ends named_target chain show_targets)
run_cases "$@"
