#!/bin/bash
# Every path that the .deb's own files name is where the package puts it: the D-Bus service
# file, the systemd user unit, the manual page, the desktop entry, the metainfo, and the place
# where korvanel looks for korvanel-window when it is not beside it. Both ways of starting
# the service run the package's binary. Unpacked with dpkg-deb, not installed.
source "$(dirname "$0")/lib.sh"

deb=$(echo "$DEB_DIR"/*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"

prefix=/usr
binary=$prefix/bin/korvanel
service=$root$prefix/share/dbus-1/services/io.github.korvanel.Korvanel1.service
unit_dir=$root$prefix/lib/systemd/user
unit=$unit_dir/korvanel.service
share=$root$prefix/share
for file in "$service" "$unit"; do
    [ -f "$file" ] || fail "the package has no ${file#"$root"}"
done
[ -x "$root$binary" ] || fail "the package has no executable $binary"

# key FILE KEY: the value of KEY= in FILE; one line of it, or the test fails.
key() {
    local values
    values=$(sed -n "s/^$2=//p" "$1")
    [ "$(wc -l <<<"$values")" = 1 ] && [ -n "$values" ] ||
        fail "${1#"$root"} has not one $2= line: '$values'"
    echo "$values"
}
# expect_service_command WHERE COMMAND: COMMAND runs the package's binary as the service.
expect_service_command() {
    local words
    read -r -a words <<<"$2"
    [ "${words[0]}" = "$binary" ] || fail "$1 runs '${words[0]}', the package installs $binary"
    [ "${words[1]:-}" = --service ] || fail "$1 does not run korvanel --service: '$2'"
}
expect_service_command "Exec= of the D-Bus service file" "$(key "$service" Exec)"
expect_service_command "ExecStart= of the user unit" "$(key "$unit" ExecStart)"
# D-Bus hands the start to the unit it names, which must wait for the same name.
activated=$(key "$service" SystemdService)
[ -f "$unit_dir/$activated" ] || fail "the D-Bus service file starts $activated, not in the package"
[ "$(key "$unit" BusName)" = "$(key "$service" Name)" ] ||
    fail "the unit waits for $(key "$unit" BusName), the service file is for $(key "$service" Name)"

# The texts the files say, as a reader sees them: the manual page rendered.
{
    cat "$service" "$unit" "$share/applications/korvanel.desktop" \
        "$share/metainfo/io.github.korvanel.korvanel.metainfo.xml"
    manual_text "$share/man/man1/korvanel.1.gz"
} >"$work/texts"
# Absolute paths into the folders a package installs to; not /dev, /proc, the bus's object
# paths, </tags> or $XDG_RUNTIME_DIR/... (a path counts where no name runs into its first
# slash). A path the manual page hyphenates at a line's end is cut, and so not found.
grep -oE '(^|[^[:alnum:]_.$~}/<-])(/[[:alnum:]_.+@-]+)+' "$work/texts" |
    sed -E 's,^[^/],,; s,[.]+$,,' |
    grep -E '^/(usr|etc|lib|lib64|libexec|bin|sbin|opt|var|srv)(/|$)' | sort -u >"$work/paths"
grep -qxF "$prefix/libexec/korvanel/korvanel-window" "$work/paths" ||
    fail "the manual page does not name korvanel-window where the package has it; it names: $(cat "$work/paths")"
while read -r path; do
    [ -e "$root$path" ] || fail "$path is named in the package's files but not in the package"
done <"$work/paths"

# korvanel alone, with no korvanel-window beside it or in a libexec beside its bin: the path
# it says it could not start is where it looks last, its own libexec folder.
window=$prefix/libexec/korvanel/korvanel-window
if [ -e "$window" ]; then
    echo "note: $window is on this machine, so korvanel alone would start it: look-up not checked"
else
    mkdir "$work/alone"
    cp "$root$binary" "$work/alone/korvanel"
    status=0
    said=$(timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        "$work/alone/korvanel" 2>&1 >/dev/null) || status=$?
    [ $status = 11 ] || fail "korvanel without its window: exit $status, expected 11 ($said)"
    [ "$said" = "korvanel: cannot start the window ($window): No such file or directory" ] ||
        fail "korvanel without its window said: $said"
    [ -x "$root$window" ] || fail "korvanel looks for $window, not in the package"
fi
echo "ok: $(basename "$deb"): $(wc -l <"$work/paths") paths named by its files are in it; both service starts run $binary"
