#!/usr/bin/env bash
# --help, -h, --version, -V and --list with a real X server: their text on standard output,
# nothing on standard error, exit 0 (--list: 0 or 12, by the launchers present), and no
# window: none is found afterwards, and the same runs with a display that does not exist give
# the same answers, so nothing ever tried to reach a display. Run under xvfb-run.
set -euo pipefail
korvanel=$1

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/deps.sh --test installs it)"
xdotool getdisplaygeometry >/dev/null || fail "no X server at DISPLAY=${DISPLAY:-}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run OPTION LABEL: runs korvanel OPTION, leaves its outputs in $work/LABEL.{out,err,rc}.
run() {
    local rc=0
    QT_QPA_PLATFORM=xcb "$korvanel" "$1" >"$work/$2.out" 2>"$work/$2.err" || rc=$?
    echo "$rc" >"$work/$2.rc"
}

for option in --help -h --version -V --list; do
    run "$option" real
    rc=$(cat "$work/real.rc")
    case $option in
    --list) [[ $rc -eq 0 || $rc -eq 12 ]] || fail "$option: exit $rc" ;;
    *) [[ $rc -eq 0 ]] || fail "$option: exit $rc" ;;
    esac
    [[ -s $work/real.out ]] || fail "$option: nothing on standard output"
    [[ ! -s $work/real.err ]] || fail "$option: standard error: $(cat "$work/real.err")"
    if xdotool search --name '^korvanel$' >/dev/null 2>&1; then
        fail "$option: a korvanel window exists"
    fi

    DISPLAY=:9999 run "$option" nodisplay
    [[ $(cat "$work/nodisplay.rc") -eq $rc ]] ||
        fail "$option: exit $(cat "$work/nodisplay.rc") with no display, $rc with one"
    cmp -s "$work/real.out" "$work/nodisplay.out" || fail "$option: other text with no display"
    [[ ! -s $work/nodisplay.err ]] || fail "$option: standard error: $(cat "$work/nodisplay.err")"
    echo "ok: $option (exit $rc)"
done
