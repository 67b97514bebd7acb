# Sourced by the Wayland tests: a headless sway session, as an
# unprivileged user (one made for the test when this is root: sway refuses to run as root), with
# a private 0700 XDG_RUNTIME_DIR and copies of korvanel ($1) and korvanel with its fake launcher
# ($2) that the user may run. Sets sway_pid; user_command, as_user and start_as_user run
# commands in the session.

# Ends the test, with the tail of every output and of sway's log.
fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/*.out "$work"/*.err "$work/sway.log"; do
        [[ -f $f ]] && tail -n 30 "$f" | sed "s|^|  $(basename "$f"): |" >&2
    done
    exit 1
}

for tool in sway swaymsg wtype grim jq setpriv od; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing; scripts/deps.sh --test installs it" >&2; exit 1; }
done

source "$(dirname "$0")/wait.sh"
chmod 0755 "$work"

# The user the session runs as: this one, or one made for the test when this is root.
if [[ $(id -u) -eq 0 ]]; then
    user=korvanel-wayland-test
    id "$user" >/dev/null 2>&1 ||
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
else
    user=$(id -un)
fi
uid=$(id -u "$user")
gid=$(id -g "$user")

# The binaries and sanitizer settings must be readable by that user wherever the build is.
mkdir -p "$work/bin"
cp "$1" "$work/bin/korvanel"
# Beside it, where korvanel finds the program it starts for the window.
cp "$(dirname "$1")/korvanel-window" "$work/bin/korvanel-window"
cp "$2" "$work/bin/korvanel-with-fake-launcher"
chmod 0755 "$work/bin"/*
install -d -m 0700 -o "$uid" -g "$gid" "$work/run" "$work/home"
sanitizer_env=()
for var in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    value=${!var:-}
    if [[ $value == *suppressions=* ]]; then
        file=${value##*suppressions=}
        file=${file%%[: ]*}
        cp "$file" "$work/$var.supp"
        chmod 0644 "$work/$var.supp"
        value=${value//$file/$work/$var.supp}
    fi
    # The list of suppressions used would read as output of the program. Mesa's EGL, which
    # Qt's Wayland client loads, leaks from a driver it unloads again: only a full unwind
    # reaches the frames a suppression can name.
    [[ $var == LSAN_OPTIONS && -n $value ]] && value+=:print_suppressions=0:fast_unwind_on_malloc=0
    [[ -n $value ]] && sanitizer_env+=("$var=$value")
done

cat >"$work/sway.config" <<EOF
output HEADLESS-1 resolution 800x600 position 0 0
xwayland disable
EOF
chmod 0644 "$work/sway.config"

# user_command COMMAND...: sets `cmd` to run COMMAND in the session, as its user, with
# nothing else of this environment.
user_command() {
    cmd=(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
        "${sanitizer_env[@]}" ${wayland_display:+WAYLAND_DISPLAY=$wayland_display}
        ${swaysock:+SWAYSOCK=$swaysock} "$@")
    if [[ $(id -u) -eq 0 ]]; then
        cmd=(setpriv --reuid="$uid" --regid="$gid" --clear-groups "${cmd[@]}")
    fi
}
as_user() {
    local cmd
    user_command "$@"
    "${cmd[@]}"
}
# start_as_user COMMAND... &: as as_user, but every step execs, so $! is COMMAND's own pid.
start_as_user() {
    local cmd
    user_command "$@"
    exec "${cmd[@]}"
}

now_ms() { date +%s%3N; }

wayland_display='' swaysock=''
start_as_user env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway --config "$work/sway.config" >"$work/sway.log" 2>&1 &
sway_pid=$!
pids+=("$sway_pid")
session_up() { compgen -G "$work/run/wayland-*[0-9]" >/dev/null && compgen -G "$work/run/sway-ipc.*" >/dev/null; }
wait_for 20 "sway to start" session_up
wayland_display=$(basename "$(compgen -G "$work/run/wayland-*[0-9]" | head -n 1)")
swaysock=$(compgen -G "$work/run/sway-ipc.*" | head -n 1)
wait_for 20 "sway to answer" as_user swaymsg -t get_version >/dev/null

