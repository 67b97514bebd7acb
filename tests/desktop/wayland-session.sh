#!/usr/bin/env bash
# korvanel as a native client of a real Wayland compositor: sway's headless backend, keys from
# wtype's virtual keyboard, pixels from grim. sway refuses to run as root, so as root the test
# makes an unprivileged user of its own; everything runs with a private 0700 XDG_RUNTIME_DIR.
#
#   - the window appears with app id "korvanel";
#   - a held Up lights Up, without a flicker, for longer than the repeat delay, and releasing
#     it clears it (pixels and the commands written to the launcher);
#   - moving the keyboard focus to another window releases every control;
#   - a scripted run ends on time; SIGTERM ends a run.
#
# Usage: wayland-session.sh KORVANEL KORVANEL_WITH_FAKE_LAUNCHER
set -euo pipefail
# sway's own key repeat: an input setting for keyboards would also replace the keymap wtype
# gives its virtual keyboard, so the defaults stay.
readonly repeat_delay_ms=600 hold_ms=3000

source "$(dirname "$0")/sway-session.sh"

# The korvanel windows sway manages: "con_id pid x y focused" of each, the content's origin.
windows() {
    as_user swaymsg -t get_tree | jq -r '.. | objects | select(.app_id? == "korvanel")
        | "\(.id) \(.pid) \(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.focused)"'
}
window_of() { windows | awk -v pid="$1" '$2 == pid'; }
has_window() { [[ -n $(window_of "$1") ]]; }
is_focused() { [[ $(window_of "$1" | awk '{ print $5 }') == true ]]; }
# pixel X Y: "R G B" on the screen.
pixel() { as_user grim -g "$1,$2 1x1" -t ppm - | tail -c 3 | od -An -tu1 | xargs; }
# The Up indicator's centre in the window with this pid.
up_pixel() {
    local x y
    read -r _ _ x y _ < <(window_of "$1")
    pixel $((x + 76 + 32)) $((y + 8 + 32))
}
up_is() { [[ $(up_pixel "$1") == "$2" ]]; }
readonly red="255 0 0" white="255 255 255"
# written FILE: the commands written to the fake launcher after the first $skip, in hex, one
# line.
skip=0
written() { awk -v skip="$skip" '$1 == "write" && ++i > skip { printf "%s%s", sep, $3; sep = " " }' "$1"; }
written_is() { [[ $(written "$1") == "$2" ]]; }
# written_like FILE REGEX: the writes so far, as one line, match REGEX (anchored).
written_like() { [[ $(written "$1") =~ ^$2$ ]]; }
write_count() { grep -c '^write ' "$1" || true; }
# write_time FILE N: the time of the Nth write after the first $skip, in ms after the start.
write_time() { awk -v n="$(($2 + skip))" '$1 == "write" && ++i == n { print $2 }' "$1"; }
launcher_opened() { grep -qx opened "$1"; }
ended() { ! kill -0 "$1" 2>/dev/null; }

# --- app id, a held key, release ---------------------------------------------------------------
start_as_user "$work/bin/korvanel-with-fake-launcher" >"$work/keys.out" 2>"$work/keys.err" &
keys_pid=$!
pids+=("$keys_pid")
wait_for 20 "the window with app id korvanel" has_window "$keys_pid"
wait_for 20 "the launcher to be claimed" launcher_opened "$work/keys.out"
wait_for 20 "the window to have the keyboard" is_focused "$keys_pid"
wait_for 20 "the window to be painted" up_is "$keys_pid" "$white"
echo "ok: the window appears with app id korvanel"

# Keys count only once Qt has taken the keyboard, a moment after sway gives it, and the first
# key on a fresh virtual keyboard can be lost: tap Up (longer than a tick) until the launcher
# sees it come and go, then count from there.
tapped() {
    as_user wtype -P Shift_L -p Shift_L -s 200 -P Up -s 150 -p Up
    sleep 0.2
    [[ $(written "$work/keys.out") == *"01 00" ]]
}
wait_for 20 "a tap of Up to reach the window" tapped
skip=$(write_count "$work/keys.out")

# The first key on a fresh virtual keyboard can be lost: a modifier goes first.
start_as_user wtype -P Shift_L -p Shift_L -s 200 -P Up -s "$hold_ms" -p Up &
wtype_pid=$!
pids+=("$wtype_pid")
wait_for 10 "Up to be written" written_is "$work/keys.out" "01"
pressed=$(now_ms)
# The window stays where it is: only the screenshots are repeated, as often as they come.
read -r _ _ window_x window_y _ < <(window_of "$keys_pid")
samples=0 late_samples=0
while ! ended "$wtype_pid"; do
    colour=$(pixel $((window_x + 76 + 32)) $((window_y + 8 + 32)))
    since=$(($(now_ms) - pressed))
    ended "$wtype_pid" && break
    [[ $colour == "$red" ]] || fail "Up shows '$colour' while held, $since ms after it lit"
    samples=$((samples + 1))
    ((since > repeat_delay_ms + 200)) && late_samples=$((late_samples + 1))
    sleep 0.05
done
wait "$wtype_pid" || fail "wtype failed"
((late_samples >= 2)) ||
    fail "only $late_samples screenshots past the repeat delay while Up was held; the test proves nothing"
wait_for 10 "the stop after Up" written_is "$work/keys.out" "01 00"
wait_for 10 "Up to be cleared" up_is "$keys_pid" "$white"
held=$(($(write_time "$work/keys.out" 2) - $(write_time "$work/keys.out" 1)))
((held > repeat_delay_ms && held >= hold_ms - 500)) ||
    fail "Up was in force for $held ms of a $hold_ms ms hold"
echo "ok: a held Up stays lit for $held ms (repeat delay $repeat_delay_ms ms; $samples screenshots red, $late_samples past the delay), releasing clears it"

# --- focus moves away while keys are held ---------------------------------------------------------
start_as_user wtype -P Shift_L -p Shift_L -s 200 -P Up -P Left -P space -s 6000 -p space -p Left -p Up &
wtype_pid=$!
pids+=("$wtype_pid")
# Up 0x01, Left 0x04 and Fire 0x10 together. Keys pressed back to back may still straddle a
# tick on a busy machine: then part of the chord goes out one tick before the whole of it.
chord='01 00( (01|04|05|10|11|14))* 15'
wait_for 10 "Up, Left and Fire to be written" written_like "$work/keys.out" "$chord"
wait_for 10 "Up to light again" up_is "$keys_pid" "$red"
start_as_user "$work/bin/korvanel" 8000 >"$work/other.out" 2>"$work/other.err" &
other_pid=$!
pids+=("$other_pid")
wait_for 20 "the other window to take the focus" is_focused "$other_pid"
wait_for 10 "every control to be released" written_like "$work/keys.out" "$chord 00"
ended "$wtype_pid" && fail "the keys were let go before the focus moved; the test proves nothing"
wait_for 10 "Up to be cleared" up_is "$keys_pid" "$white"
wait "$wtype_pid" || fail "wtype failed"
echo "ok: moving the focus to another window releases every control while the keys are held"

# --- SIGTERM -------------------------------------------------------------------------------------
kill -TERM "$keys_pid"
wait_for 10 "SIGTERM to end korvanel" ended "$keys_pid"
status=0
wait "$keys_pid" || status=$?
written_like "$work/keys.out" "$chord 00 00" ||
    fail "after SIGTERM the launcher saw $(written "$work/keys.out"), expected a final stop"
echo "ok: SIGTERM ends the run (status $status), the launcher is stopped"
kill -TERM "$other_pid" 2>/dev/null || true
wait "$other_pid" 2>/dev/null || true

# --- a scripted run ends on time ------------------------------------------------------------------
start=$(now_ms)
start_as_user "$work/bin/korvanel" 2000 up >"$work/scripted.out" 2>"$work/scripted.err" &
scripted_pid=$!
pids+=("$scripted_pid")
wait_for 10 "the scripted run's window" has_window "$scripted_pid"
status=0
wait "$scripted_pid" || status=$?
elapsed=$(($(now_ms) - start))
[[ $status -eq 0 ]] || fail "scripted run: exit status $status"
# No launcher is plugged in for it: that is the one thing it may say, besides whether this
# machine runs a udev daemon, which is not the session's business.
printed=$(grep -v "no udev daemon is running" "$work/scripted.err" || true)
[[ $printed == "korvanel: no launcher was seen during the run" ]] ||
    fail "scripted run printed: $printed"
((elapsed >= 2000 && elapsed < 5000)) || fail "a 2000 ms scripted run took $elapsed ms"
echo "ok: a 2000 ms scripted run on Wayland ends after $elapsed ms, exit 0"
