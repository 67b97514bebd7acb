#!/bin/bash
# systemd-analyze verify finds nothing wrong with the .deb's user units as installed: their
# syntax, their commands (executable where they say) and their manual page. The package is laid
# over this machine's /usr by an overlay in a mount namespace of its own, so nothing is
# installed and the machine's /usr stays as it is. Exits 77 (skipped) where systemd-analyze,
# or a mount namespace with overlayfs, is not to be had.
source "$(dirname "$0")/lib.sh"

skip() {
    echo "SKIP: $*"
    exit 77
}
command -v systemd-analyze >/dev/null || skip "systemd-analyze is not installed (Debian: systemd)"
namespace=(unshare --mount)
[ "$(id -u)" = 0 ] || namespace=(unshare --map-root-user --mount)
"${namespace[@]}" true 2>/dev/null || skip "${namespace[*]} is not permitted here"

deb=$(echo "$DEB_DIR"/*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
mkdir "$work/runtime"
units=(/usr/lib/systemd/user/korvanel.service /usr/lib/systemd/user/korvanel-watch.service)
for unit in "${units[@]}"; do
    [ -f "$work/root$unit" ] || fail "the package has no $unit"
done
# Documentation=man:korvanel(1) is looked up with man, where man is there to ask.
man=yes
command -v man >/dev/null || man=no

for unit in "${units[@]}"; do
    status=0
    out=$("${namespace[@]}" bash -c '
        mount -t overlay overlay -o "lowerdir=$1/usr:/usr" /usr 2>/dev/null || exit 77
        XDG_RUNTIME_DIR=$2 systemd-analyze verify --user --man="$3" "$4"
    ' verify "$work/root" "$work/runtime" "$man" "$unit" 2>&1) || status=$?
    [ $status != 77 ] || skip "no mount namespace with an overlay of /usr here: $out"
    [ $status = 0 ] || fail "systemd-analyze verify $unit: exit $status: $out"
    [ -z "$out" ] || fail "systemd-analyze verify $unit has remarks: $out"
    echo "ok: systemd-analyze verify --user --man=$man: $unit of $(basename "$deb")"
done
