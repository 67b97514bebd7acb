#!/bin/bash
# Two launchers of one model, told apart by nothing but the USB port they hang on, and moving
# at different speeds. korvanel names each by its port, drives only the one chosen (--device,
# or [launcher] device= in the settings) and keeps each one's calibration under its port;
# without a choice it drives neither, and a choice it cannot follow to one launcher sends
# nothing anywhere. Cases (arguments: some of them, default all):
# - list_ports: --list shows each launcher's port and whether it is calibrated, also once both
#   are plugged in again in the other order (the nodes swap, the ports stay);
# - port_texts: ports that would act on a terminal are shown escaped, none as "-";
# - bad_device: --device values that name no launcher, or not one alone, before an action or
#   --service or after --service: 10, nothing sent;
# - not_plugged_in: a port with no launcher on it: 16 and the line that says so;
# - no_choice: two launchers that can be driven and no choice: 10, nothing sent, and the line
#   names both and --device;
# - chosen_only: --aim with a port, a node or the settings' device: the chosen launcher ends on
#   target, the other is not even opened;
# - unplugged_mid_aim: the chosen launcher unplugged in the middle of an aim: 16, nothing to
#   the other;
# - odd_device: a device with the launcher's USB IDs and no output report, plugged in during an
#   aim, gets nothing; with the other launcher gone it does not stand in the way of a run
#   without a choice;
# - weather_device: with b unplugged, a device with the launcher's IDs that numbers its reports
#   (a weather station's: report ID 1, 16 bytes in, 2 out): --list says it is not a launcher,
#   --device on its node is refused, a chain with no choice runs on a with the plain [travel],
#   and the device is never written to;
# - calibrate_each: each launcher calibrated with --device, then aimed with its own times;
# - service_choice: korvanel --device PORT --service drives that launcher alone, a chain for
#   it is handed over and one for the other launcher drives that one itself, whether --device
#   or the settings' device= chose it, and one with no choice is handed over too; --list (and
#   --list --json, which agrees) says the service's launcher is served by it and ends with 0
#   while the other one is held by another program; without a choice, the service names no
#   port and a call among two launchers is refused with how to give the service one and sends
#   nothing, and a chain whose settings choose one is never told to choose.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/positions.sh"

# The ports, and a physical path on each as a launcher's first interface reports it.
port_a=usb-0000:00:14.0-2
port_b=usb-0000:00:14.0-3
declare -A port_of=([a]=$port_a [b]=$port_b) other_of=([a]=b [b]=a)
declare -A phys=([a]=$port_a/input0 [b]=$port_b/input0)
# Travel times far enough apart that an aim with the other launcher's times misses by far more
# than aim_tolerance; tilts slow enough that 1.5% is more than a late command (see aiming.sh).
declare -A travel=([a]="6300,6100,3000,2500" [b]="4200,4000,3600,3200")

# nodes_at PHYS: the hidraw nodes whose HID device reports the physical path PHYS, as the
# kernel says (sysfs), one a line.
nodes_at() {
    local uevent dir text
    for uevent in /sys/class/hidraw/hidraw*/device/uevent; do
        text=$(cat "$uevent" 2>/dev/null) || continue
        [[ $'\n'$text$'\n' == *$'\nHID_PHYS='"$1"$'\n'* ]] || continue
        dir=${uevent%/device/uevent}
        [ -c "/dev/${dir##*/}" ] && echo "/dev/${dir##*/}"
    done
}
has_node_at() { [ -n "$(nodes_at "$1")" ]; }
has_no_node_at() { [ -z "$(nodes_at "$1")" ]; }

# node_of NAME: the node of launcher NAME, found by its physical path; fails unless there is
# exactly one.
node_of() {
    local nodes
    nodes=$(nodes_at "${phys[$1]}")
    [ -n "$nodes" ] && [ "$(wc -l <<<"$nodes")" = 1 ] ||
        fail "launcher $1 (${phys[$1]}) has nodes '$nodes', expected one"
    echo "$nodes"
}

# wait_for_phys NAME: until the node of launcher NAME is there and udev has handled it.
wait_for_phys() {
    wait_until 10 "a node for ${phys[$1]}" has_node_at "${phys[$1]}"
    udevadm settle --timeout=10 || fail "udev did not settle"
}

# plug_device NAME PHYS [OPTION...]: start_launcher NAME on PHYS, with the OPTIONs; returns
# once its node is there and udev has handled it.
plug_device() {
    local name=$1
    phys[$name]=$2
    shift 2
    start_launcher "$name" --phys "${phys[$name]}" "$@"
    wait_for_phys "$name"
}

# unplug NAME, replug NAME: SIGUSR1 to a running launcher; each returns once its node has gone
# or is back, and udev has handled it.
unplug() {
    local plugs
    plugs=$(grep -c '"event":"unplug"' "$work/$1.log")
    kill -USR1 "${launcher_pid[$1]}" || fail "cannot unplug launcher $1"
    wait_until 10 "launcher $1 to unplug" logged $((plugs + 1)) "$1" unplug
    wait_until 10 "the node of launcher $1 to go" has_no_node_at "${phys[$1]}"
}
replug() {
    local plugs
    plugs=$(grep -c '"event":"plug"' "$work/$1.log")
    kill -USR1 "${launcher_pid[$1]}" || fail "cannot plug launcher $1 in again"
    wait_until 10 "launcher $1 to plug in again" logged $((plugs + 1)) "$1" plug
    wait_for_phys "$1"
}

# wait_to_move NAME: until launcher NAME has been sent a report since note_touches; fails at
# once when the background korvanel has ended meanwhile.
wait_to_move() {
    wait_until 60 "launcher $1 to be sent a report" sent_or_ended "$1"
    [ "$(sent_count "$1")" -gt "${sent_before[$1]}" ] || {
        wait_korvanel 1
        fail "korvanel ended with status $korvanel_status before launcher $1 was sent anything;" \
            "it said: $(cat "$work/korvanel.stderr")"
    }
}
sent_or_ended() {
    [ "$(sent_count "$1")" -gt "${sent_before[$1]}" ] || process_ended "$korvanel_pid"
}

# What each device has been sent (output and feature reports) and how often it was opened, so
# far: note_touches before a run, then expect_untouched NAME... after it.
declare -A sent_before=() opened_before=()
sent_count() { grep -c '"event":"\(output\|set_report\)"' "$work/$1.log"; }
open_count() { grep -c '"event":"open"' "$work/$1.log"; }
note_touches() {
    local name
    for name in "${!launcher_pid[@]}"; do
        sent_before[$name]=$(sent_count "$name")
        opened_before[$name]=$(open_count "$name")
    done
}
# sent_since NAME: EVENT:RAW of each report sent to NAME since note_touches.
sent_since() {
    sed -n 's/.*"event":"\(output\|set_report\)".*"raw":"\([0-9a-f]*\)".*/\1:\2/p' \
        "$work/$1.log" | tail -n +"$((sent_before[$1] + 1))" | xargs
}
# expect_unsent NAME...: none of them has been sent anything since note_touches.
expect_unsent() {
    local name
    for name in "$@"; do
        [ "$(sent_count "$name")" = "${sent_before[$name]}" ] ||
            fail "$name was sent something: $(sent_since "$name")"
    done
}
# expect_untouched NAME...: none of them has been sent anything or opened since note_touches.
expect_untouched() {
    local name
    expect_unsent "$@"
    for name in "$@"; do
        [ "$(open_count "$name")" = "${opened_before[$name]}" ] ||
            fail "$name was opened, though another launcher was chosen"
    done
}

# said_control_characters: korvanel's standard error has a raw control character on some
# line (what came from outside must be escaped).
said_control_characters() { tr -d '\n' <"$work/korvanel.stderr" | LC_ALL=C grep -q '[[:cntrl:]]'; }

# port_travel PORT TRAVEL: the [travel PORT] lines for TRAVEL as --travel takes it, as though
# korvanel had calibrated the launcher at PORT exactly.
port_travel() {
    local r l u d
    IFS=, read -r r l u d <<<"$2"
    printf '%s\n' "[travel $1]" "right_ms=$r" "left_ms=$l" "up_ms=$u" "down_ms=$d"
}

# both_calibrated [LINE...]: new_settings with both launchers' travel times under their ports,
# then the LINEs.
both_calibrated() {
    local -a lines
    mapfile -t lines < <(port_travel "$port_a" "${travel[a]}"; port_travel "$port_b" "${travel[b]}")
    new_settings "${lines[@]}" "$@"
}

# expect_listed LINE...: korvanel --list ends with 0, says nothing on standard error and prints
# the LINEs, in any order, and nothing else.
expect_listed() {
    run_korvanel 60 --list >"$work/list.out"
    step "korvanel --list: $(cat "$work/list.out")"
    expect_status 0
    [ -s "$work/korvanel.stderr" ] && fail "korvanel --list said something on standard error"
    expect_lines "the list (sorted)" "$(printf '%s\n' "$@" | sort)" "$(sort "$work/list.out")"
}

case_list_ports() {
    local node_a node_b
    node_a=$(node_of a) || exit 1
    node_b=$(node_of b) || exit 1
    # What korvanel reads: udev's HID_PHYS of each launcher's HID device.
    local name node
    for name in a b; do
        node=$(node_of $name) || exit 1
        udevadm info --query=property --path="/sys/class/hidraw/${node#/dev/}/device" | grep -qxF "HID_PHYS=${phys[$name]}" || fail "udev does not have HID_PHYS=${phys[$name]}"
    done
    step "only the launcher at $port_a calibrated: a on $node_a, b on $node_b"
    local -a calibration
    mapfile -t calibration < <(port_travel "$port_a" "${travel[a]}")
    new_settings "${calibration[@]}"
    expect_listed "$node_a  $port_a  1941:8021  calibrated  can be driven" \
        "$node_b  $port_b  1941:8021  not calibrated  can be driven"

    step "both unplugged, then plugged in again, b first"
    unplug a
    unplug b
    replug b
    replug a
    local swapped_a swapped_b
    swapped_a=$(node_of a) || exit 1
    swapped_b=$(node_of b) || exit 1
    [ "$swapped_a" = "$node_b" ] && [ "$swapped_b" = "$node_a" ] ||
        fail "the nodes did not swap (a on $swapped_a, b on $swapped_b): nothing to tell apart"
    step "a on $swapped_a, b on $swapped_b"
    expect_listed "$swapped_a  $port_a  1941:8021  calibrated  can be driven" \
        "$swapped_b  $port_b  1941:8021  not calibrated  can be driven"

    step "korvanel --device $port_a --fire"
    note_touches
    run_korvanel 60 --device "$port_a" --fire
    expect_status 0
    expect_untouched b
    [ "$(shots_fired a)" = 1 ] || fail "launcher a fired $(shots_fired a) shots, expected 1"
    expect_stopped_last a
}

# Ports as the kernel has them are text from outside: one that would set a terminal's title
# is shown escaped (a newline cannot reach korvanel: the kernel's uevent lines would split
# it), and one the device does not report as "-"; the line that asks for a choice escapes
# them too.
case_port_texts() {
    plug_device hostile $'usb-\e]0;PWN\a\tok/input0' "${roomy[@]}"
    plug_device portless "" "${roomy[@]}"
    local node_a node_b node_hostile node_portless
    node_a=$(node_of a) || exit 1
    node_b=$(node_of b) || exit 1
    node_hostile=$(node_of hostile) || exit 1
    node_portless=$(node_of portless) || exit 1
    new_settings
    expect_listed "$node_a  $port_a  1941:8021  not calibrated  can be driven" \
        "$node_b  $port_b  1941:8021  not calibrated  can be driven" \
        "$node_hostile  usb-\\x1b]0;PWN\\x07\\x09ok  1941:8021  not calibrated  can be driven" \
        "$node_portless  -  1941:8021  not calibrated  can be driven"
    ! LC_ALL=C grep -q '[[:cntrl:]]' "$work/list.out" || fail "raw control characters in the list"
    step "korvanel --home, four launchers, no choice"
    note_touches
    run_korvanel 30 --home
    step "said: $(cat "$work/korvanel.stderr")"
    expect_status 10
    ! said_control_characters || fail "raw control characters on standard error"
    grep -qF 'usb-\x1b]0;PWN\x07\x09ok' "$work/korvanel.stderr" ||
        fail "the line that asks for a choice does not show the hostile port escaped"
    expect_unsent a b hostile portless
    stop_launcher hostile
    stop_launcher portless
}

# Each row: what is wrong | where the value goes: "arg" (--device VALUE), "none" (--device
# right before the action, its value forgotten) or "file" ([launcher] device=VALUE) | the
# value, where {NAME} stands for one made in the case. Each ends with 10 and sends nothing to
# any device.
bad_devices=(
    "nothing|arg|"
    "no value|none|"
    "/dev/null|arg|/dev/null"
    "a node that does not exist|arg|{missing}"
    "the short name of a node that does not exist|arg|{missing_short}"
    "the node of a device of another product|arg|{other}"
    "the node of a device with the launcher's IDs and no output report|arg|{odd}"
    "4 KiB of ../ and control characters|arg|{hostile}"
    "a physical path, not a port|arg|${phys[a]}"
    "the port of two launchers|arg|{twins}"
    "/dev/null in the settings|file|/dev/null"
    "the port of two launchers in the settings|file|{twins}"
)

case_bad_device() {
    local twins=usb-0000:00:14.0-6
    plug_device other usb-0000:00:14.0-4/input0 --product 0x8022 "${roomy[@]}"
    plug_device odd usb-0000:00:14.0-5/input0 --input-only "${roomy[@]}"
    plug_device twin1 "$twins/input0" "${roomy[@]}"
    plug_device twin2 "$twins/input0" "${roomy[@]}"
    [ "$(nodes_at "$twins/input0" | wc -l)" = 2 ] || fail "the twins do not share their port"
    local missing=/dev/hidraw0 n=0
    while [ -e "$missing" ]; do
        n=$((n + 1))
        missing=/dev/hidraw$n
    done
    local hostile
    hostile=$(printf '../%.0s' $(seq 1360))$'\e]0;PWN\a\n\r\t\x01\x7f'
    # Travel times for every port there, so that no run stops short at a missing calibration
    # and shows only that.
    local -a calibrated
    mapfile -t calibrated < <(port_travel usb-0000:00:14.0-5 "$default_travel"
        port_travel "$twins" "$default_travel")
    local row what where value action
    for row in "${bad_devices[@]}"; do
        IFS='|' read -r what where value <<<"$row"
        case $value in
        "{missing}") value=$missing ;;
        "{missing_short}") value=${missing#/dev/} ;;
        "{other}") value=$(node_of other) || exit 1 ;;
        "{odd}") value=$(node_of odd) || exit 1 ;;
        "{hostile}") value=$hostile ;;
        "{twins}") value=$twins ;;
        esac
        # The same choice before an action, before --service and after it; the service judges
        # it before it looks for a bus.
        for action in --aim --service service-then-device; do
            local -a args=("$action")
            [ "$action" = --aim ] && args+=("100,20")
            if [ "$action" = service-then-device ]; then
                # The settings file's choice has no place after --service.
                [ "$where" = file ] && continue
                args=(--service --device)
                [ "$where" = arg ] && args+=("$value")
                both_calibrated "${calibrated[@]}"
            else
                case $where in
                arg)
                    both_calibrated "${calibrated[@]}"
                    args=(--device "$value" "${args[@]}")
                    ;;
                none)
                    both_calibrated "${calibrated[@]}"
                    args=(--device "${args[@]}")
                    ;;
                file) both_calibrated "${calibrated[@]}" "[launcher]" "device=$value" ;;
                esac
            fi
            note_touches
            step "$what: korvanel $(printf '%q ' "${args[@]}" | cut -c1-120)" \
                "$([ "$where" != file ] || printf 'with device=%q in the settings' "$value")"
            run_korvanel 30 "${args[@]}"
            step "said: $(cut -c1-300 "$work/korvanel.stderr")"
            [ "$value" != "${missing#/dev/}" ] || grep -qF "'$missing'" "$work/korvanel.stderr" ||
                problem "$what, $action: $missing is not named"
            # Each fault is noted, so that one run shows every row that goes wrong.
            [ "$korvanel_status" = 10 ] ||
                problem "$what, $action: status $korvanel_status, expected 10"
            [ -s "$work/korvanel.stderr" ] || problem "$what, $action: korvanel said nothing"
            ! said_control_characters ||
                problem "$what, $action: raw control characters on standard error"
            local name
            for name in "${!launcher_pid[@]}"; do
                [ "$(sent_count "$name")" = "${sent_before[$name]}" ] ||
                    problem "$what, $action: $name was sent something"
            done
        done
    done
    local name
    for name in other odd twin1 twin2; do
        stop_launcher "$name"
    done
}

case_not_plugged_in() {
    local port=usb-0000:00:14.0-9 where
    for where in arg file; do
        note_touches
        if [ $where = arg ]; then
            both_calibrated
            step "korvanel --device $port --aim 100,20"
            run_korvanel 30 --device "$port" --aim 100,20
        else
            both_calibrated "[launcher]" "device=$port"
            step "korvanel --aim 100,20 with device=$port in the settings"
            run_korvanel 30 --aim 100,20
        fi
        expect_status 16
        grep -qxF "korvanel: the launcher at $port is not plugged in" "$work/korvanel.stderr" ||
            fail "korvanel did not say that the launcher at $port is not plugged in;" \
                "it said: $(cat "$work/korvanel.stderr")"
        expect_unsent a b
    done
}

# Chains of actions (the timed form, `korvanel 300 left`, keeps to the newest launcher as
# the window does); each fault is noted, so that one run shows all.
case_no_choice() {
    both_calibrated
    local args name
    for args in "--aim 100,20" "--home" "--fire" "--aim 100,20 --fire --home"; do
        step "korvanel $args, two launchers, no choice"
        note_touches
        # shellcheck disable=SC2086
        run_korvanel 30 $args
        step "said: $(cat "$work/korvanel.stderr")"
        [ "$korvanel_status" = 10 ] || problem "korvanel $args: status $korvanel_status, expected 10"
        grep -q -- "--device" "$work/korvanel.stderr" &&
            grep -qF "$port_a" "$work/korvanel.stderr" && grep -qF "$port_b" "$work/korvanel.stderr" ||
            problem "korvanel $args did not name both ports and --device"
        for name in a b; do
            [ "$(sent_count "$name")" = "${sent_before[$name]}" ] ||
                problem "korvanel $args: launcher $name was sent something"
        done
    done
}

# Each row: how the launcher is chosen | where: "arg" (--device), "file" ([launcher] device=)
# or "over" (--device, and device= in the settings naming the other launcher) | which: a port
# or a node, as {port_a}, {node_b}... | the launcher chosen | the aim.
chosen_rows=(
    "--device with a port|arg|{port_b}|b|200,30"
    "device= with a port in the settings|file|{port_a}|a|60,40"
    "--device with a node|arg|{node_b}|b|100,10"
    "device= with a node in the settings|file|{node_a}|a|250,5"
    "--device over device= in the settings|over|{port_a}|a|150,20"
)

case_chosen_only() {
    local row how where which chosen aim other
    for row in "${chosen_rows[@]}"; do
        IFS='|' read -r how where which chosen aim <<<"$row"
        case $which in
        "{port_a}") which=$port_a ;;
        "{port_b}") which=$port_b ;;
        "{node_a}") which=$(node_of a) || exit 1 ;;
        "{node_b}") which=$(node_of b) || exit 1 ;;
        esac
        other=${other_of[$chosen]}
        note_touches
        if [ "$where" != file ]; then
            if [ "$where" = over ]; then
                both_calibrated "[launcher]" "device=${port_of[$other]}"
            else
                both_calibrated
            fi
            step "$how: korvanel --device $which --aim $aim"
            run_korvanel 90 --device "$which" --aim "$aim"
        else
            both_calibrated "[launcher]" "device=$which"
            step "$how: korvanel --aim $aim with device=$which in the settings"
            run_korvanel 90 --aim "$aim"
        fi
        expect_status 0
        step "sent to $chosen: $(sent_since "$chosen")"
        expect_untouched "$other"
        expect_stopped_last "$chosen"
        expect_aimed "$chosen" "${aim%,*}" "${aim#*,}"
    done
}

case_unplugged_mid_aim() {
    both_calibrated
    note_touches
    step "korvanel --device $port_b --aim 250,40; b unplugged once it moves"
    start_korvanel --device "$port_b" --aim 250,40
    wait_to_move b
    unplug b
    wait_korvanel 30
    step "said: $(cat "$work/korvanel.stderr")"
    expect_status 16
    expect_unsent a
    replug b
}

case_odd_device() {
    local odd_port=usb-0000:00:14.0-4
    both_calibrated
    note_touches
    step "korvanel --device $port_a --aim 200,30; once a moves, a device with the launcher's IDs" \
        "and no output report plugged in"
    start_korvanel --device "$port_a" --aim 200,30
    wait_to_move a
    plug_device odd "$odd_port/input0" --input-only "${roomy[@]}"
    sent_before[odd]=0 opened_before[odd]=0
    wait_korvanel 90
    expect_status 0
    expect_untouched b odd
    expect_aimed a 200 30

    step "korvanel --list with it plugged in"
    run_korvanel 60 --list >"$work/list.out"
    expect_status 0
    step "listed: $(cat "$work/list.out")"
    local odd_node
    odd_node=$(node_of odd) || exit 1
    grep -qxF "$odd_node  $odd_port  1941:8021  not calibrated  not a launcher (it has no output report for a command)" "$work/list.out" ||
        fail "the list does not show $odd_node at $odd_port as not a launcher"

    step "b unplugged: korvanel --fire without a choice drives a alone"
    unplug b
    note_touches
    run_korvanel 60 --fire
    expect_status 0
    expect_unsent odd
    [ "$(shots_fired a)" -gt 0 ] || fail "launcher a was not fired"
    expect_stopped_last a
    stop_launcher odd
    replug b
}

case_weather_device() {
    local weather_port=usb-0000:00:14.0-7 weather_node node_a r l u d
    unplug b
    plug_device weather "$weather_port/input0" --report-id 1 --input-bytes 16 --output-bytes 2 \
        "${roomy[@]}"
    weather_node=$(node_of weather) || exit 1
    node_a=$(node_of a) || exit 1
    IFS=, read -r r l u d <<<"${travel[a]}"
    new_settings "[travel]" "right_ms=$r" "left_ms=$l" "up_ms=$u" "down_ms=$d"
    expect_listed "$node_a  $port_a  1941:8021  calibrated  can be driven" \
        "$weather_node  $weather_port  1941:8021  not calibrated  not a launcher (it numbers its reports)"

    step "korvanel --device $weather_node --aim 100,20"
    run_korvanel 30 --device "$weather_node" --aim 100,20
    step "said: $(cat "$work/korvanel.stderr")"
    expect_status 10
    grep -qxF "korvanel: --device '$weather_node': not a launcher; korvanel --list shows the launchers' ports and nodes" \
        "$work/korvanel.stderr" || fail "--device $weather_node was not refused as not a launcher"

    step "korvanel --aim 200,30, no choice, the plain [travel]"
    note_touches
    run_korvanel 90 --aim 200,30
    step "said: $(cat "$work/korvanel.stderr")"
    expect_status 0
    expect_stopped_last a
    expect_aimed a 200 30
    [ "$(sent_count weather)" = 0 ] || fail "the weather station was sent: $(sent_since weather)"
    stop_launcher weather
    replug b
}

case_calibrate_each() {
    new_settings
    local name
    for name in a b; do
        note_touches
        step "korvanel --device ${port_of[$name]} --calibrate (launcher $name, travel ${travel[$name]})"
        run_korvanel 150 --device "${port_of[$name]}" --calibrate
        expect_status 0
        expect_untouched "${other_of[$name]}"
        expect_stopped_last "$name"
        step "settings after: $(tr '\n' ' ' <"$settings")"
    done
    # Each launcher's times under its own port, the first one's kept while the second was
    # calibrated. Faults are noted, so that the aims below still show what the file's times do.
    local section key expected index measured
    for name in a b; do
        section="travel ${port_of[$name]}"
        if ! grep -qxF "[$section]" "$settings"; then
            problem "the settings have no [$section]"
            continue
        fi
        local -a launcher_ms
        IFS=, read -r -a launcher_ms <<<"${travel[$name]}"
        index=0
        for key in right_ms left_ms up_ms down_ms; do
            expected=${launcher_ms[index]}
            index=$((index + 1))
            measured=$(settings_value "$section/$key") || exit 1
            near "$measured" "$expected" "$(awk -v e="$expected" 'BEGIN { print e * 0.05 }')" ||
                problem "$section/$key is $measured, launcher $name's is $expected"
        done
    done
    for name in a b; do
        note_touches
        step "korvanel --device ${port_of[$name]} --aim 200,30 (launcher $name)"
        run_korvanel 90 --device "${port_of[$name]}" --aim 200,30
        if [ "$korvanel_status" != 0 ]; then
            problem "korvanel --device ${port_of[$name]} --aim 200,30: status $korvanel_status," \
                "expected 0; said: $(cat "$work/korvanel.stderr")"
            continue
        fi
        expect_untouched "${other_of[$name]}"
        expect_stopped_last "$name"
        expect_aimed "$name" 200 30
    done
}

# list_as_json_too: korvanel --list into $work/list.out, then --list --json, which must end with
# the same status and say of each device what --list says; korvanel_status is --list's, and
# $work/list.verdicts has each device's node and verdict keyword, one a line.
list_as_json_too() {
    run_korvanel 60 --list >"$work/list.out"
    local status=$korvanel_status
    step "korvanel --list ($status): $(cat "$work/list.out")"
    run_korvanel 60 --list --json >"$work/list.json"
    [ "$korvanel_status" = "$status" ] ||
        fail "korvanel --list --json ended with $korvanel_status, --list with $status"
    /usr/bin/python3 - "$work/list.json" "$work/list.verdicts" >"$work/list.from-json" <<'EOF' ||
import json, sys
devices = json.load(open(sys.argv[1]))
assert isinstance(devices, list), "not an array"
calibration = {True: "calibrated", False: "not calibrated", None: "calibration unknown"}
with open(sys.argv[2], "w") as verdicts:
    for d in devices:
        assert set(d) == {"node", "port", "vendor_id", "product_id", "calibrated", "verdict",
                          "words"}, sorted(d)
        print("%s  %s  %04x:%04x  %s  %s" % (d["node"], d["port"] or "-", d["vendor_id"],
                                             d["product_id"], calibration[d["calibrated"]],
                                             d["words"]))
        verdicts.write("%s %s\n" % (d["node"], d["verdict"]))
EOF
        fail "korvanel --list --json is not the list: $(cat "$work/list.json")"
    expect_lines "--list --json read back as --list" "$(grep -v '^  ' "$work/list.out")" \
        "$(cat "$work/list.from-json")"
    korvanel_status=$status
}

# korvanel --service on a private session bus (dbus-daemon, gdbus: see session-bus.sh).
bus_name=io.github.korvanel.Korvanel1
bus_path=/io/github/korvanel/Korvanel1
name_owned() {
    [ "$(timeout 20 gdbus call --session --dest org.freedesktop.DBus \
        --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner \
        "$bus_name")" = "(true,)" ]
}
# serve [ARG...]: korvanel ARG... --service on the bus, its stderr in $work/service.stderr;
# returns once it owns the name; serve_then ARG...: korvanel --service ARG... so. unserve:
# SIGTERM to it, which must end it with 143.
service_pid=""
serve() {
    start_service "$@" --service
}
serve_then() {
    start_service --service "$@"
}
start_service() {
    step "korvanel $*"
    env --default-signal=INT,TERM "$KORVANEL" "$@" 2>"$work/service.stderr" &
    service_pid=$!
    helper_pids+=("$service_pid")
    wait_until 30 "korvanel --service to own $bus_name" name_owned
}
unserve() {
    kill -TERM "$service_pid"
    wait_until 30 "korvanel --service to end" process_ended "$service_pid"
    wait "$service_pid"
    local status=$?
    service_pid=""
    [ "$status" = 143 ] || fail "korvanel --service ended with status $status after SIGTERM"
}
# aim_call PAN TILT: AimAt through gdbus; sets call_said and call_status.
aim_call() {
    call_said=$(timeout 90 gdbus call --session --dest "$bus_name" --object-path "$bus_path" \
        --method "$bus_name.AimAt" "$1" "$2" 2>&1)
    call_status=$?
    step "AimAt($1, $2): $call_said"
}

# The service kept to the launcher of its --device drives that one alone and never opens the
# other; without a choice a call among two launchers is refused and sends nothing.
case_service_choice() {
    both_calibrated "[targets]" "alice=150,25"
    dbus-daemon --session --nofork --print-address >"$work/bus.address" 2>"$work/bus.stderr" &
    helper_pids+=($!)
    wait_until 20 "the session bus to give its address" grep -q '^unix:' "$work/bus.address"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")
    export DBUS_SESSION_BUS_ADDRESS

    note_touches
    serve --device "$port_b"
    aim_call 200.0 30.0
    [ "$call_status" = 0 ] || fail "AimAt was not served: $call_said"
    expect_untouched a
    expect_stopped_last b
    expect_aimed b 200 30

    # The list while the service holds b and another program holds a: b is served, which is
    # one to drive.
    local node_a node_b holder
    node_a=$(node_of a) node_b=$(node_of b)
    # Ending the holder lets go: it holds the open node the lock is on.
    (exec 9<"$node_a" && flock 9 && exec sleep 3600) &
    holder=$!
    helper_pids+=("$holder")
    wait_until 10 "$node_a to be held" is_held "$node_a"
    list_as_json_too
    expect_status 0
    grep -qxF "$node_b  $port_b  1941:8021  calibrated  served by korvanel (process $service_pid, korvanel --service)" \
        "$work/list.out" || fail "the service's launcher is not listed as served by it"
    grep -qxF "  from it. To end the service: systemctl --user stop korvanel, or kill $service_pid." \
        "$work/list.out" || fail "the list does not say how the service ends"
    grep -qF "$node_a  $port_a  1941:8021  calibrated  cannot be driven: in use by " \
        "$work/list.out" || fail "the launcher another program holds is not listed as in use"
    # Sorted both: which launcher gets the lower node is the kernel's choice.
    expect_lines "the verdicts of --list --json" \
        "$(printf '%s\n' "$node_a in-use" "$node_b served" | sort)" "$(sort "$work/list.verdicts")"
    kill "$holder"
    wait_until 10 "$node_a to be let go" flock --nonblock "$node_a" true

    # Chains from the command line meanwhile: one for the served launcher is handed over (the
    # service holds it: a run of its own would find it in use), one for the other launcher
    # drives that one itself, and one with no choice goes where the service's choice is.
    local row args chosen aim
    for row in "b|--device $port_b --aim 100,10|100,10" "a|--device $port_a --aim 60,40|60,40" \
        "b|--aim alice|150,25"; do
        IFS='|' read -r chosen args aim <<<"$row"
        note_touches
        step "korvanel $args while the service keeps to $port_b"
        # shellcheck disable=SC2086
        run_korvanel 90 $args
        step "said: $(cat "$work/korvanel.stderr")"
        expect_status 0
        expect_untouched "${other_of[$chosen]}"
        expect_stopped_last "$chosen"
        expect_aimed "$chosen" "${aim%,*}" "${aim#*,}"
    done
    # The same choice made by the settings' device= rather than typed: the chain goes to the
    # launcher it names, handed over or driven by itself, never to the one the service keeps to.
    local kept
    kept=$(cat "$settings")
    for row in "b|60,15" "a|150,35"; do
        IFS='|' read -r chosen aim <<<"$row"
        printf '%s\n' "$kept" "[launcher]" "device=${port_of[$chosen]}" >"$settings"
        note_touches
        step "korvanel --aim $aim, device=${port_of[$chosen]}, while the service keeps to $port_b"
        run_korvanel 90 --aim "$aim"
        expect_status 0
        [ ! -s "$work/korvanel.stderr" ] || fail "korvanel --aim $aim said: $(cat "$work/korvanel.stderr")"
        expect_untouched "${other_of[$chosen]}"
        expect_aimed "$chosen" "${aim%,*}" "${aim#*,}"
    done
    printf '%s\n' "$kept" >"$settings"
    note_touches
    unserve
    expect_unsent a

    # The same choice after --service.
    note_touches
    serve_then --device "$port_b"
    aim_call 100.0 20.0
    [ "$call_status" = 0 ] || fail "AimAt was not served by korvanel --service --device: $call_said"
    expect_untouched a
    expect_stopped_last b
    expect_aimed b 100 20
    unserve
    expect_unsent a

    # A service with no choice of its own, and the settings' device=: never the refusal of a
    # chain that names no launcher, and nothing to the other launcher.
    printf '%s\n' "$kept" "[launcher]" "device=$port_b" >"$settings"
    serve
    note_touches
    run_korvanel 90 --aim 100,10
    step "device=$port_b, a service with no choice: $korvanel_status: $(cat "$work/korvanel.stderr")"
    ! grep -q "say which one" "$work/korvanel.stderr" ||
        fail "the chain with device= was told to say which launcher: $(cat "$work/korvanel.stderr")"
    case $korvanel_status in
    0) expect_aimed b 100 10 ;;
    12) grep -q "in use by process $service_pid" "$work/korvanel.stderr" ||
        fail "status 12 without the launcher in use: $(cat "$work/korvanel.stderr")" ;;
    *) fail "device=$port_b, a service with no choice: status $korvanel_status" ;;
    esac
    expect_unsent a
    unserve
    printf '%s\n' "$kept" >"$settings"

    note_touches
    serve
    local port
    port=$(timeout 20 gdbus call --session --dest "$bus_name" --object-path "$bus_path" \
        --method org.freedesktop.DBus.Properties.Get "$bus_name" Port)
    [ "$port" = "(<''>,)" ] || fail "a service with no choice among two launchers has Port $port"
    aim_call 100.0 20.0
    [ "$call_status" != 0 ] || fail "AimAt among two launchers with no choice was served"
    [[ $call_said == *"$bus_name.Error.BadArgument"* &&
        $call_said == *"start it as korvanel --device PORT --service"* ]] ||
        fail "AimAt among two launchers with no choice: '$call_said';" \
            "expected how the service is given a choice"
    unserve
    unset DBUS_SESSION_BUS_ADDRESS
    # Not even the stop a claim sends: with two launchers and no choice the service does not
    # know which one it may drive.
    expect_unsent a b
}

cases=(list_ports port_texts bad_device not_plugged_in no_choice chosen_only unplugged_mid_aim odd_device
    weather_device calibrate_each service_choice)

start_moving_launcher a 50 50 "${travel[a]}" --phys "${phys[a]}"
wait_for_phys a
start_moving_launcher b 30 70 "${travel[b]}" --phys "${phys[b]}"
wait_for_phys b
run_cases "$@"
