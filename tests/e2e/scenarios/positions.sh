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
