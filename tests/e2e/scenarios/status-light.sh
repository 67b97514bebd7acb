#!/bin/bash
# What korvanel says about a launcher the user may not open. An interactive run from a
# terminal with no launcher says it will take one. With the launcher's node closed to the
# user: `--list` names the node and the fix and exits 12; the window's light stays red and its
# tooltip names the node; a scripted run exits 12 after a line saying why and sends nothing.
# Once the user may open the node: `--list` shows it usable and exits 0, and a run drives it.
#
# Environment beyond lib.sh's: PIXEL_AT (korvanel-pixel-at, reads a pixel of a window).
source "$(dirname "$0")/lib.sh"

step "Xvfb"
export DISPLAY=:7
Xvfb "$DISPLAY" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
helper_pids+=($!)
wait_until 30 "Xvfb to accept clients" x_up

step "interactive korvanel on a terminal, no launcher yet"
mkdir -p -m 700 "$work/runtime"
# script(1) gives korvanel a terminal for its standard error, as a user's shell would.
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    script -qefc "$KORVANEL" "$work/terminal.log" </dev/null >/dev/null 2>&1 &
helper_pids+=($!)
says_it_waits() { grep -q "^korvanel: no launcher.*plugged in" "$work/terminal.log"; }
wait_until 60 "the line about no launcher" says_it_waits
[ "$(grep -c "no launcher" "$work/terminal.log")" = 1 ] || fail "expected the line once"
terminal_pid=${helper_pids[-1]}
kill -TERM "$terminal_pid"
# Gone before the launcher comes, so it cannot hold it.
wait_until 20 "the terminal's korvanel to end" process_ended "$terminal_pid"

plug_launcher_for_nobody
user=nobody

step "korvanel --list as $user"
run_korvanel 60 --list >"$work/list.out"
expect_status 12
grep -q "^$node  korvanel-virtual-launcher  1941:8021  not calibrated  cannot be driven: you may not open it" "$work/list.out" ||
    fail "--list does not say why $node cannot be driven"
grep -q "udevadm trigger --subsystem-match=hidraw" "$work/list.out" ||
    fail "--list does not say how to apply the udev rule"
[ -s "$work/korvanel.stderr" ] && fail "--list wrote on stderr"

step "korvanel with a window as $user"
# The light's debug category states every change with the texts read back from the widget.
"${korvanel_as[@]}" QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="korvanel.light.debug=true" \
    "$KORVANEL" 2>"$work/korvanel.stderr" &
korvanel_pid=$!
wait_until 60 "the korvanel window" has_window
# No window manager: give the window the keyboard, so it may show tooltips.
timeout 10 xdotool windowfocus --sync "$(window_id)" || fail "cannot focus the korvanel window"
light_says() {
    grep -q "^korvanel.light: red Launcher: cannot drive -- Launcher at $node cannot be driven: you may not open it" \
        "$work/korvanel.stderr"
}
wait_until 30 "the light to say why $node cannot be driven" light_says
grep "^korvanel.light: red Launcher: cannot drive" "$work/korvanel.stderr" | grep -q "udev rule" ||
    fail "the light does not name the fix"
grep -q "^korvanel.light: lime" "$work/korvanel.stderr" && fail "the light turned lime"
grep -q "^korvanel: $node cannot be driven: you may not open it" "$work/korvanel.stderr" ||
    fail "no line on stderr"

# The screen, not the widget: the light's centre stays red for a second after the claim.
window=$(window_id) || fail "no window"
deadline=$((SECONDS + 1))
while [ $SECONDS -le $deadline ]; do
    pixel=$("$PIXEL_AT" "$window" 18 18) || fail "cannot read the light's pixel"
    [ "$pixel" = ff0000 ] || fail "the light shows #$pixel, expected red"
    sleep 0.1
done

step "pointing at the light shows a tooltip"
timeout 10 xdotool mousemove --window "$window" 18 18 || fail "cannot move the pointer"
tooltip_shown() { [ "$(xdotool search --onlyvisible --pid "$korvanel_pid" 2>/dev/null | wc -l)" -ge 2 ]; }
wait_until 30 "a tooltip window" tooltip_shown
kill -TERM "$korvanel_pid"
wait_korvanel 20

step "korvanel 1500 up as $user"
run_korvanel 60 1500 up
expect_status 12
expect_lines "output reports" "" "$(outputs launcher)"
tail -n 1 "$work/korvanel.stderr" | grep -q "no launcher could be driven.*$node" ||
    fail "the last line does not say why the run failed"

step "the user may open $node now"
chmod 0666 "$node" || fail "cannot open up $node"
run_korvanel 60 --list >"$work/list.out"
expect_status 0
grep -qx "$node  korvanel-virtual-launcher  1941:8021  not calibrated  can be driven" "$work/list.out" || fail "--list does not show $node usable"
run_korvanel 60 300 up
expect_status 0
expect_lines "output reports" "$(report 01)
$(report 00)" "$(outputs launcher)"
step "passed"
