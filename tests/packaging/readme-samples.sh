#!/bin/bash
# The README's samples of `korvanel --list` and `korvanel --targets` are what the program
# prints. A sample is a line "$ korvanel --list" (or --targets) in a fenced block, and what
# follows it up to the next "$ " line or the end of the block is its output. Each --list
# sample is held to the program's list for the devices the table below gives for the heading
# it stands under (LAUNCHER_LIST makes them up on the fake HID system); each --targets sample
# to korvanel --targets run on the README's own example settings file, in /home/me.
source "$(dirname "$0")/lib.sh"

readme=$SOURCE_DIR/README.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each sample in a file of its own, numbered in the README's order: the heading it stands
# under, the command, then its output.
awk -v dir="$work" '
    !fenced && /^#+ / { heading = $0; sub(/^#+ /, "", heading) }
    /^```/ { fenced = !fenced; out = ""; next }
    fenced && /^\$ / { out = "" }
    fenced && /^\$ korvanel --(list|targets)$/ {
        out = sprintf("%s/sample.%03d", dir, ++samples)
        print heading > out
        print substr($0, 3) > out
        next
    }
    out != "" { print > out }' "$readme"

# The devices of each heading's --list sample: "HEADING|DEVICE;...|CALIBRATED PORT ...", each
# device "NODE PORT KIND" as LAUNCHER_LIST takes it; the settings file holds travel times for
# the ports in the last field.
devices_under() {
    local under devices calibrated port
    while IFS='|' read -r under devices calibrated; do
        [ "$under" = "$1" ] || continue
        tr ';' '\n' <<<"$devices" >"$work/devices"
        : >"$work/home/.config/korvanel/korvanel.conf"
        for port in $calibrated; do
            printf '[travel %s]\nright_ms=6300\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n' \
                "$port" >>"$work/home/.config/korvanel/korvanel.conf"
        done
        return 0
    done <<'EOF_CASES'
korvanel|/dev/hidraw3 usb-0000:00:14.0-2 ready|
Access to the launcher|/dev/hidraw3 usb-0000:00:14.0-2 no-access|
Several launchers|/dev/hidraw3 usb-0000:00:14.0-2 ready;/dev/hidraw5 usb-0000:00:14.0-3 ready|usb-0000:00:14.0-2
EOF_CASES
    return 1
}

# The README's example settings file: the first ini block under its heading.
mkdir -p "$work/home/.config/korvanel"
awk '$0 == "### The settings file" { section = 1 }
     section && /^```ini/ { inside = 1; next }
     inside && /^```/ { exit }
     inside' "$readme" >"$work/example.conf"
[ -s "$work/example.conf" ] || fail "the README's 'The settings file' has no ini example"

checked=()
for sample in "$work"/sample.*; do
    [ -e "$sample" ] || fail "the README has no sample of korvanel --list or --targets"
    heading=$(sed -n 1p "$sample")
    command=$(sed -n 2p "$sample")
    shown=$(tail -n +3 "$sample")
    case $command in
    "korvanel --list")
        devices_under "$heading" ||
            fail "the README's --list sample under '$heading' has no devices in this test's table"
        status=0
        printed=$(env -u XDG_CONFIG_HOME HOME="$work/home" "$LAUNCHER_LIST" <"$work/devices") ||
            status=$?
        [ "$status" = 0 ] || [ "$status" = 12 ] || fail "$LAUNCHER_LIST failed ($status)"
        ;;
    "korvanel --targets")
        cp "$work/example.conf" "$work/home/.config/korvanel/korvanel.conf"
        printed=$(env -u XDG_CONFIG_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" \
            timeout 30 "$KORVANEL" --targets) ||
            fail "korvanel --targets on the README's example settings failed ($?)"
        printed=${printed//"$work/home"//home/me}
        ;;
    esac
    [ "$shown" = "$printed" ] || fail "the README's sample of $command under '$heading' is not what korvanel prints:
$(diff <(echo "$shown") <(echo "$printed"))"
    checked+=("$command under '$heading'")
done

# A README without them would pass the loop above: each kind stands at least once.
for command in "korvanel --list" "korvanel --targets"; do
    printf '%s\n' "${checked[@]}" | grep -qF -- "$command under" ||
        fail "the README has no sample of $command"
done
printf 'ok: %s\n' "${checked[@]}"
