#!/bin/bash
# In the end-to-end guest (bench/run.sh guest-aim [TRIALS] [SEED]): how far from its target
# `korvanel --aim` leaves the moving launcher, beside the naive way in the same run. Each trial
# draws a start position and a target (fixed seed) and runs both ways, in alternating order,
# each against a fresh launcher placed at that start:
#   korvanel:  `korvanel --aim PAN,TILT`, with the travel times of one `korvanel --calibrate`
#              made at the beginning;
#   naive:     `korvanel 3000 left down` to home, then `korvanel MS right` and `korvanel MS up`
#              with MS worked out from the launcher's true travel times.
# The error is where the launcher ended less the target, in percent of each span (270 by 45
# degrees, korvanel's default span).
# Environment: VL (virtual launcher binary), KORVANEL (korvanel binary).
source "$(dirname "$0")/../../tests/e2e/scenarios/lib.sh"
source "$(dirname "$0")/../../tests/e2e/scenarios/positions.sh"

trials=${1:-20}
seed=${2:-7}
# Quicker than the usual launcher, and so chosen that 3000 ms of Left+Down homes it from
# anywhere: the naive way's homing needs no end stops of its own.
travel=2800,2700,1200,1000
span_pan=270
span_tilt=45
IFS=, read -r right_ms left_ms up_ms down_ms <<<"$travel"

no_launcher() { ! has_hidraw_node 1941 8021; }

# run_on NAME START_PAN START_TILT COMMAND...: a fresh launcher NAME at the start (percent),
# the COMMAND (a function of this script), then where the launcher ended, in percent.
run_on() {
    local name=$1 start_pan=$2 start_tilt=$3
    shift 3
    wait_until 10 "the previous launcher to go" no_launcher
    start_moving_launcher "$name" "$start_pan" "$start_tilt" "$travel"
    wait_for_node 1941 8021 >/dev/null || exit 1
    "$@"
    stop_launcher "$name"
    launcher_position "$name"
}

aim_korvanel() {
    run_korvanel 60 --aim "$pan,$tilt"
    [ "$korvanel_status" = 0 ] || fail "korvanel --aim $pan,$tilt: status $korvanel_status"
}

aim_naive() {
    local run
    for run in "3000 left down" "$right_run right" "$up_run up"; do
        # shellcheck disable=SC2086
        run_korvanel 60 $run
        [ "$korvanel_status" = 0 ] || fail "korvanel $run: status $korvanel_status"
    done
}

# held_ms NAME BIT: how long launcher NAME, by its own clock, held the direction BIT (hex) the
# first time it got it: from that output report to the next one without it. Homing never holds
# Right or Up, so for those it is the aim's move.
held_ms() {
    timed_commands "$1" | awk -v bit="$2" '
        function digit(d) { return index("0123456789abcdef", d) - 1 }
        function hex(s) { return 16 * digit(substr(s, 1, 1)) + digit(substr(s, 2, 1)) }
        function has(c) { return int(hex(c) / hex(bit)) % 2 }
        !start && has($2) { start = $1; next }
        start && !has($2) { printf "%.1f\n", ($1 - start) * 1000; exit }'
}

# error ACTUAL TARGET: ACTUAL less TARGET, both in percent.
error() { awk -v a="$1" -v t="$2" 'BEGIN { printf "%.3f\n", a - t }'; }

step "calibrating: korvanel --calibrate against a launcher with travel $travel"
new_settings
run_on calibration 50 50 run_korvanel 120 --calibrate
[ "$korvanel_status" = 0 ] || fail "korvanel --calibrate: status $korvanel_status"
step "calibrated: $(grep _ms= "$settings" | xargs)"
echo "calibration: $(grep _ms= "$settings" | xargs) (launcher: right $right_ms, left $left_ms, up $up_ms, down $down_ms ms)"
cal_right=$(settings_value travel/right_ms)
cal_up=$(settings_value travel/up_ms)

# Start positions anywhere (percent); targets 5 to 265 and 2 to 43 degrees, to one decimal.
awk -v n="$trials" -v seed="$seed" 'BEGIN { srand(seed); for (i = 1; i <= n; ++i)
        printf "%d %d %.1f %.1f\n", int(rand() * 101), int(rand() * 101),
            5 + rand() * 260, 2 + rand() * 41 }' >"$work/trials.txt"

trial=0
while read -r start_pan start_tilt pan tilt; do
    trial=$((trial + 1))
    target_pan=$(percent_of "$pan" "$span_pan")
    target_tilt=$(percent_of "$tilt" "$span_tilt")
    right_run=$(awk -v p="$target_pan" -v t="$right_ms" 'BEGIN { printf "%d", p * t / 100 + 0.5 }')
    up_run=$(awk -v p="$target_tilt" -v t="$up_ms" 'BEGIN { printf "%d", p * t / 100 + 0.5 }')
    step "trial $trial: from $start_pan%:$start_tilt% to $pan,$tilt degrees"
    order=(korvanel naive)
    [ $((trial % 2)) = 1 ] || order=(naive korvanel)
    for way in "${order[@]}"; do
        run_on "$way-$trial" "$start_pan" "$start_tilt" "aim_$way" </dev/null
        # For korvanel, how much longer than it planned (from the calibration) the launcher
        # held each axis, by the launcher's clock.
        transit=""
        if [ "$way" = korvanel ]; then
            transit=$(awk -v got_pan="$(held_ms "$way-$trial" 08)" \
                -v got_tilt="$(held_ms "$way-$trial" 01)" -v pan="$target_pan" \
                -v tilt="$target_tilt" -v right="$cal_right" -v up="$cal_up" \
                'BEGIN { printf " pan_held_off_ms %.1f tilt_held_off_ms %.1f",
                    got_pan - pan * right / 100, got_tilt - tilt * up / 100 }')
        fi
        printf 'trial %d way %s start %s:%s target %s,%s pan_error %s tilt_error %s%s\n' \
            "$trial" "$way" "$start_pan" "$start_tilt" "$pan" "$tilt" \
            "$(error "$position_pan" "$target_pan")" "$(error "$position_tilt" "$target_tilt")" \
            "$transit" | tee -a "$work/errors.txt"
    done
done <"$work/trials.txt"

# Medians and worst cases of the size of the error: each axis, and the worse of the two in
# each trial.
summary() {
    sort -g | awk -v what="$1" '{ v[NR] = $1 } END {
        printf "%-28s n=%-3d median %6.2f  p90 %6.2f  worst %6.2f  %% of the span\n", what, NR,
            v[int((NR - 1) * 0.5 + 1.5)], v[int((NR - 1) * 0.9 + 1.5)], v[NR] }'
}
abs='function abs(x) { return x < 0 ? -x : x }'
for way in korvanel naive; do
    awk -v w="$way" "$abs"' $4 == w { print abs($10) }' "$work/errors.txt" | summary "$way pan"
    awk -v w="$way" "$abs"' $4 == w { print abs($12) }' "$work/errors.txt" | summary "$way tilt"
    awk -v w="$way" "$abs"' $4 == w { p = abs($10); t = abs($12); print (p > t ? p : t) }' \
        "$work/errors.txt" | summary "$way worse axis"
done
# The holds as the launcher logged them, against korvanel's plan: how exactly korvanel's
# timers and the way of each command to the launcher keep the plan on the emulated CPUs.
awk "$abs"' $4 == "korvanel" { print abs($14) }' "$work/errors.txt" |
    summary "pan held off plan" | sed 's/% of the span/ms/'
awk "$abs"' $4 == "korvanel" { print abs($16) }' "$work/errors.txt" |
    summary "tilt held off plan" | sed 's/% of the span/ms/'
