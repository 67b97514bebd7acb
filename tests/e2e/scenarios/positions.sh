# Shared by the scenarios on known positions; sourced after lib.sh. A launcher that moves as a
# real one does (a travel time for the whole span in each direction, end stops at the limits),
# where it is, and comparisons in percent of a span: 0 at the left and lower limits, 100 at the
# right and upper ones.

# The launcher's travel times unless a scenario needs others: ms for the whole span to the
# right, left, up and down, as --travel takes them.
default_travel=6300,6100,1200,1000

# start_moving_launcher NAME PAN TILT TRAVEL [OPTION...]: start_launcher with the launcher at
# PAN and TILT percent of its spans, TRAVEL as --travel takes it ("$default_travel" for the
# usual launcher) and any further launcher options (e.g. --no-end-stops).
start_moving_launcher() {
    local name=$1 pan=$2 tilt=$3 travel=$4
    shift 4
    start_launcher "$name" --start "$pan%:$tilt%" --travel "$travel" "$@"
}

# end_stops [WORD...]: the input report that shows the end stops named (up, down, left, right)
# and no others, e.g. `end_stops left down` is 8004000000000000.
end_stops() {
    local byte0=0 byte1=0 word
    for word in "$@"; do
        case $word in
        up) byte0=$((byte0 | 0x40)) ;;
        down) byte0=$((byte0 | 0x80)) ;;
        left) byte1=$((byte1 | 0x04)) ;;
        right) byte1=$((byte1 | 0x08)) ;;
        *) fail "end_stops: no end stop '$word'" ;;
        esac
    done
    printf '%02x%02x000000000000' "$byte0" "$byte1"
}

# launcher_position NAME: where launcher NAME is: asked with SIGUSR2 while it runs, or where it
# ended once it has exited. Sets position_pan and position_tilt (percent of each span) and
# position_report (its input report, with the end stops, as end_stops writes it).
launcher_position() {
    local name=$1 event=exit line
    if ! launcher_exited "$name"; then
        local asked
        asked=$(grep -c '"event":"position"' "$work/$name.log")
        kill -USR2 "${launcher_pid[$name]}" || fail "cannot ask launcher $name for its position"
        wait_until 10 "launcher $name to log its position" logged $((asked + 1)) "$name" position
        event=position
    fi
    line=$(grep "\"event\":\"$event\"" "$work/$name.log" | tail -n1)
    [[ $line =~ \"report\":\"([0-9a-f]+)\".*\"pan_percent\":([0-9.]+),\"tilt_percent\":([0-9.]+) ]] ||
        fail "launcher $name logged no position: $line"
    position_report=${BASH_REMATCH[1]}
    position_pan=${BASH_REMATCH[2]}
    position_tilt=${BASH_REMATCH[3]}
}

# near VALUE EXPECTED TOLERANCE: true when VALUE is within TOLERANCE of EXPECTED.
near() { awk -v v="$1" -v e="$2" -v t="$3" 'BEGIN { d = v - e; exit !(d <= t && -d <= t) }'; }

# expect_near WHAT VALUE EXPECTED TOLERANCE: fails unless VALUE is within TOLERANCE of EXPECTED.
expect_near() {
    near "$2" "$3" "$4" || fail "$1 is $2, expected $3 within $4"
}

# expect_between WHAT VALUE LOW HIGH: fails unless LOW <= VALUE <= HIGH.
expect_between() {
    awk -v v="$2" -v lo="$3" -v hi="$4" 'BEGIN { exit !(v >= lo && v <= hi) }' ||
        fail "$1 is $2, expected from $3 to $4"
}

# expect_position NAME PAN TILT TOLERANCE [REPORT]: launcher NAME (see launcher_position) is
# within TOLERANCE percent of each span of PAN and TILT percent and, when REPORT is given, its
# input report is REPORT (see end_stops); fails otherwise.
expect_position() {
    local name=$1 pan=$2 tilt=$3 tolerance=$4 report=${5:-}
    launcher_position "$name"
    step "launcher $name at pan $position_pan% tilt $position_tilt%, input $position_report"
    near "$position_pan" "$pan" "$tolerance" && near "$position_tilt" "$tilt" "$tolerance" ||
        fail "launcher $name is at pan $position_pan% tilt $position_tilt%, expected" \
            "$pan% $tilt% within $tolerance%"
    [ -z "$report" ] || [ "$report" = "$position_report" ] ||
        fail "launcher $name shows input $position_report, expected $report"
}

# percent_of_span MS TRAVEL_MS: how far, in percent of the span, MS of travel take the launcher.
percent_of_span() { awk -v ms="$1" -v travel="$2" 'BEGIN { printf "%.3f\n", 100 * ms / travel }'; }

# input_time NAME REGEX: the monotonic time of the first input report of launcher NAME that
# matches REGEX (e.g. ^80 for the down stop); fails when there is none.
input_time() {
    awk -v re="$2" '/"event":"input"/ && match($0, /"report":"[0-9a-f]*"/) &&
        substr($0, RSTART + 10, RLENGTH - 11) ~ re {
        sub(/^\{"t":/, ""); sub(/,.*/, ""); print; found = 1; exit }
        END { exit !found }' "$work/$1.log" || fail "launcher $1 sent no input report matching $2"
}

# ms_between T1 T2: milliseconds from monotonic time T1 to T2 (as the logs write them).
ms_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'; }

# Settings and what korvanel sent, for the scenarios on homing, calibration and aiming.

# new_settings [LINE...]: a settings folder of its own (XDG_CONFIG_HOME) for the korvanel runs
# that follow, so that nothing one run keeps reaches another, and in it korvanel.conf made of
# the LINEs (no file when there are none). Sets settings to the file's path.
settings_count=0
new_settings() {
    settings_count=$((settings_count + 1))
    export XDG_CONFIG_HOME=$work/config-$settings_count
    settings=$XDG_CONFIG_HOME/korvanel/korvanel.conf
    mkdir -p "${settings%/*}" || fail "cannot make ${settings%/*}"
    [ $# -eq 0 ] || printf '%s\n' "$@" >"$settings" || fail "cannot write $settings"
}

# travel_section TRAVEL: the [travel] lines of a settings file for TRAVEL as --travel takes it,
# as though korvanel had calibrated that launcher exactly.
travel_section() {
    local r l u d
    IFS=, read -r r l u d <<<"$1"
    printf '%s\n' "[travel]" "right_ms=$r" "left_ms=$l" "up_ms=$u" "down_ms=$d"
}

# calibrated_settings TRAVEL [LINE...]: new_settings with the [travel] lines for TRAVEL, then
# the LINEs.
calibrated_settings() {
    local -a travel
    mapfile -t travel < <(travel_section "$1")
    shift
    new_settings "${travel[@]}" "$@"
}

# settings_value KEY: the value of KEY ("section/key") in $settings; fails when it has none.
settings_value() {
    awk -v want="$1" '
        /^\[.*\]$/ { section = substr($0, 2, length($0) - 2); next }
        { eq = index($0, "="); if (eq && section "/" substr($0, 1, eq - 1) == want) {
              print substr($0, eq + 1); found = 1; exit } }
        END { exit !found }' "$settings" || fail "$settings has no $1: $(cat "$settings")"
}

# percent_of DEGREES SPAN: DEGREES in percent of a span of SPAN degrees.
percent_of() { awk -v d="$1" -v s="$2" 'BEGIN { printf "%.3f\n", 100 * d / s }'; }

# The tolerance of an aim, in percent of each span.
aim_tolerance=1.5

# expect_aimed NAME PAN TILT [SPAN_PAN SPAN_TILT] [REPORT]: launcher NAME points at PAN and
# TILT degrees of the span (270 by 45 unless given) within aim_tolerance (see expect_position).
expect_aimed() {
    local name=$1 pan=$2 tilt=$3 span_pan=${4:-270} span_tilt=${5:-45} report=${6:-}
    expect_position "$name" "$(percent_of "$pan" "$span_pan")" "$(percent_of "$tilt" "$span_tilt")" \
        "$aim_tolerance" "$report"
}

# commands NAME: the command byte of every output report launcher NAME logged, in hex.
commands() { outputs "$1" | cut -c3-4; }

# output_bits NAME BIT: true once launcher NAME got an output whose command has BIT set.
output_bits() {
    local command
    for command in $(commands "$1"); do
        (((16#$command & $2) == 0)) || return 0
    done
    return 1
}

# expect_fire_alone NAME: no output report to launcher NAME has Fire together with a motion bit.
expect_fire_alone() {
    local command
    for command in $(commands "$1"); do
        (((16#$command & 0x10) == 0 || (16#$command & 0x0f) == 0)) ||
            fail "launcher $1 got Fire with a motion bit: command $command; all: $(commands "$1" | xargs)"
    done
}

# shots_fired NAME: how many output reports to launcher NAME had Fire set (the launcher counts
# each as a shot).
shots_fired() {
    local command count=0
    for command in $(commands "$1"); do
        (((16#$command & 0x10) == 0)) || count=$((count + 1))
    done
    echo "$count"
}

# last_is_stop NAME: the last output report to launcher NAME is the stop.
last_is_stop() { [ "$(commands "$1" | tail -n1)" = 00 ]; }

# expect_stopped_last NAME: the same, or the case fails.
expect_stopped_last() {
    last_is_stop "$1" ||
        fail "the last output to launcher $1 is not the stop: $(commands "$1" | xargs)"
}

# expect_nothing_sent NAME: launcher NAME has logged no output report at all.
expect_nothing_sent() {
    ! logged 1 "$1" output || fail "launcher $1 was sent something: $(commands "$1" | xargs)"
}

# expect_said TEXT...: korvanel's last run said each TEXT (a grep -E pattern) on one line of
# its standard error, not necessarily the same line for each.
expect_said() {
    local text
    for text in "$@"; do
        grep -qE -- "$text" "$work/korvanel.stderr" ||
            fail "korvanel did not say /$text/; it said: $(cat "$work/korvanel.stderr")"
    done
}

# reached_corner NAME: true when launcher NAME's input report has shown the left and the lower
# end stops together (homing ended there).
reached_corner() { grep -q '"event":"input".*"report":"8004' "$work/$1.log"; }

# output_time_of NAME COMMAND [N]: the time of the Nth (default the first) output report to
# launcher NAME with command byte COMMAND (hex); fails when there is none.
output_time_of() {
    awk -v raw="$(report "$2")" -v n="${3:-1}" '/"event":"output"/ && index($0, "\"raw\":\"" raw "\"") &&
        ++seen == n { sub(/^\{"t":/, ""); sub(/,.*/, ""); print; found = 1; exit }
        END { exit !found }' "$work/$1.log" || fail "launcher $1 got no output $2 (number ${3:-1})"
}

# timed_commands NAME: "TIME COMMAND" for every output report to launcher NAME, in order.
timed_commands() {
    sed -n 's/^{"t":\([0-9.]*\),"event":"output".*"raw":"00\([0-9a-f][0-9a-f]\).*/\1 \2/p' \
        "$work/$1.log"
}

# expect_withheld_at_stops NAME [GRACE_MS]: no output report to launcher NAME holds a direction
# whose end stop its latest input report showed, unless that report came less than GRACE_MS
# (default 100) before the output: korvanel may not have read it yet.
expect_withheld_at_stops() {
    local held
    held=$(awk -v grace="${2:-100}" '
        function hex(s,   i, v) { v = 0; for (i = 1; i <= length(s); ++i)
            v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1; return v }
        function has(v, bit) { return int(v / bit) % 2 }
        function time() { t = $0; sub(/^\{"t":/, "", t); sub(/,.*/, "", t); return t + 0 }
        /"event":"input"/ { match($0, /"report":"[0-9a-f]*"/); report = substr($0, RSTART + 10, 4)
            since = time() }
        /"event":"output"/ { match($0, /"raw":"[0-9a-f]*"/); command = hex(substr($0, RSTART + 9, 2))
            b0 = hex(substr(report, 1, 2)); b1 = hex(substr(report, 3, 2))
            if ((time() - since) * 1000 < grace) next
            if ((has(command, 1) && has(b0, 64)) || (has(command, 2) && has(b0, 128)) ||
                (has(command, 4) && has(b1, 4)) || (has(command, 8) && has(b1, 8)))
                printf "command %s at %.3f with input %s since %.3f; ", substr($0, RSTART + 9, 2), time(), report, since
        }' "$work/$1.log")
    [ -z "$held" ] || fail "launcher $1 was driven into an end stop it showed: $held"
}
