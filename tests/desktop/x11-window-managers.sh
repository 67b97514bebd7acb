#!/usr/bin/env bash
# The window under real X11 window managers: metacity applies the Motif hints as the GNOME and
# KDE window managers do, xfwm4 reads them its own way. For each: the window manager allows
# moving, minimising and closing but neither maximising nor resizing, and no title-bar button
# is asked for; minimised and restored, the window takes keys again; Alt+F4 closes it, the
# close handler stops the launcher and the exit status is 0.
#
# Usage: x11-window-managers.sh KORVANEL_WITH_FAKE_LAUNCHER [WINDOW_MANAGER...]
set -euo pipefail
korvanel=$1
shift
managers=("$@")
[[ ${#managers[@]} -gt 0 ]] || managers=(metacity xfwm4)

fail() {
    echo "FAIL ($manager): $*" >&2
    [[ -n ${work:-} && -f $work/korvanel.out ]] && sed 's/^/  korvanel stdout: /' "$work/korvanel.out" >&2
    [[ -n ${work:-} && -f $work/korvanel.err ]] && sed 's/^/  korvanel stderr: /' "$work/korvanel.err" >&2
    [[ -n ${work:-} && -f $work/wm.log ]] && tail -n 20 "$work/wm.log" | sed 's/^/  window manager: /' >&2
    [[ -n ${work:-} && -s $work/xvfb.log ]] && tail -n 20 "$work/xvfb.log" | sed 's/^/  Xvfb: /' >&2
    exit 1
}
manager=setup
for tool in Xvfb xdotool xprop xwininfo dbus-run-session "${managers[@]}"; do
    command -v "$tool" >/dev/null || fail "$tool is missing; scripts/deps.sh --test installs it"
done

source "$(dirname "$0")/wait.sh"

start_window_manager() {
    case $1 in
    metacity) metacity --sm-disable --compositor=none ;;
    # xfwm4 will not start without its settings service, which lives on a session bus.
    xfwm4) dbus-run-session -- xfwm4 --compositor=off --sm-client-disable ;;
    *) fail "no way to start $1" ;;
    esac
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
launcher_opened() { grep -qx opened "$work/korvanel.out"; }
managed() { xprop -id "$window" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | grep -q '_NET_WM_ACTION_MOVE'; }
wm_state() { xprop -id "$window" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'; }
iconic() { [[ $(wm_state) == Iconic ]]; }
viewable() { [[ $(wm_state) == Normal ]] && xwininfo -id "$window" | grep -q 'Map State: IsViewable'; }
focused() { [[ $(xdotool getwindowfocus) == "$window" ]]; }
# The commands written to the launcher so far, in hex, one line.
written() { awk '$1 == "write" { printf "%s%s", sep, $3; sep = " " }' "$work/korvanel.out"; }
written_is() { [[ $(written) == "$1" ]]; }
ended() { ! kill -0 "$korvanel_pid" 2>/dev/null; }

for manager in "${managers[@]}"; do
    pids=()
    rm -f "$work"/*
    exec 3>"$work/display"
    # Without -noreset the server resets whenever its last client leaves, and drops any client
    # still connecting at that moment: one of the probes below leaving as the window manager
    # connects was enough to lose the window manager.
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    wait_for 20 "Xvfb" test -s "$work/display"
    export DISPLAY=:$(head -n 1 "$work/display")
    start_window_manager "$manager" >"$work/wm.log" 2>&1 &
    pids+=($!)
    wait_for 20 "the window manager" wm_running

    XDG_RUNTIME_DIR=$work "$korvanel" >"$work/korvanel.out" 2>"$work/korvanel.err" &
    korvanel_pid=$!
    pids+=("$korvanel_pid")
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^korvanel$' | head -n 1) ||
        fail "no korvanel window appeared"
    wait_for 20 "the launcher to be claimed" launcher_opened
    wait_for 20 "the window manager to manage the window" managed

    actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
    for want in CLOSE MINIMIZE MOVE; do
        grep -q "_NET_WM_ACTION_$want\b" <<<"$actions" || fail "closing or minimising not allowed: $actions"
    done
    for unwanted in MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
        ! grep -q "_NET_WM_ACTION_$unwanted\b" <<<"$actions" || fail "$unwanted is allowed: $actions"
    done
    # Motif decorations: 0x10 menu, 0x20 minimise button, 0x40 maximise button.
    read -r _ decorations < <(xprop -id "$window" _MOTIF_WM_HINTS |
        sed -n 's/.*= *\([^,]*\), *\([^,]*\), *\([^,]*\),.*/\1 \3/p')
    [[ -n $decorations ]] || fail "no Motif hints: $(xprop -id "$window" _MOTIF_WM_HINTS)"
    (((decorations & 0x70) == 0)) || fail "title-bar buttons asked for (decorations $decorations)"
    echo "ok ($manager): allowed $(grep -o '_NET_WM_ACTION_[A-Z_]*' <<<"$actions" | sed 's/_NET_WM_ACTION_//' | tr '\n' ' ')"

    xdotool windowminimize "$window"
    wait_for 10 "the window to be minimised" iconic
    xdotool windowactivate "$window"
    wait_for 10 "the window to be restored" viewable
    wait_for 10 "the restored window to have the keyboard" focused
    xdotool keydown Up
    wait_for 10 "Up to be written" written_is "01"
    xdotool keyup Up
    wait_for 10 "the stop after Up" written_is "01 00"
    echo "ok ($manager): minimised, restored, takes keys"

    xdotool key alt+F4
    wait_for 10 "Alt+F4 to close the window" ended
    status=0
    wait "$korvanel_pid" || status=$?
    [[ $status -eq 0 ]] || fail "exit status $status after Alt+F4, expected 0"
    # The tick's stop after the key came up, then the close handler's own stop.
    written_is "01 00 00" || fail "written to the launcher: $(written), expected 01 00 00"
    echo "ok ($manager): Alt+F4 closes, the close handler stops the launcher, exit 0"

    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
done
