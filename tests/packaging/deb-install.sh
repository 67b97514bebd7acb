#!/bin/bash
# Installs the .deb with dpkg, checks that korvanel works from PATH with its files in place
# and that the session bus starts its service, and removes and purges it again: once with
# udevd running, as on a desktop, and once without, as in a container or chroot. It runs in
# the QEMU guest on a writable layer over this machine's root (run-in-guest.sh
# --writable-root), so the machine's own packages are neither touched nor consulted.
source "$(dirname "$0")/lib.sh"

grep -qw korvanel.writable_root /proc/cmdline ||
    fail "this test installs and purges a package: run it through run-in-guest.sh --writable-root"
# Marks on the guest's console, with seconds since boot, so a slow or stuck step shows.
step() { echo "e2e-step: deb-install: [$(cut -d' ' -f1 /proc/uptime)] $*"; }
# A korvanel installed on the machine is in the layer too: out of the way, in the layer only.
if dpkg-query -W -f='${Status}' korvanel 2>/dev/null | grep -q ' installed$'; then
    dpkg -P korvanel >/dev/null || fail "cannot purge the korvanel already installed"
fi

deb=$(echo "$DEB_DIR"/*.deb)
# man-db's trigger would re-index every manual page of the machine through the emulated CPU:
# minutes. man -w finds the page without the index.
rm -f /var/lib/man-db/auto-update
# Whether a fresh bash with bash-completion's defaults finds a completion for korvanel.
completes() {
    env -i PATH=/usr/bin:/bin HOME=/nonexistent bash --norc --noprofile -c \
        'source /usr/share/bash-completion/bash_completion && __load_completion korvanel'
}
# cycle WHERE: install, use, remove and purge, with udevd as WHERE says.
cycle() {
    local where=$1 out page status
    step "$where: dpkg -i"
    # The maintainer scripts must be quiet whether udevd answers or not.
    out=$(dpkg -i "$deb" 2>&1) || fail "$where: dpkg -i failed: $out"
    ! grep -qiE 'udev|fail' <<<"$out" || fail "$where: dpkg -i alarms: $out"

    step "$where: the installed files, korvanel from PATH, its manual page and completion"
    while read -r mode path; do
        [ "$(stat -c %a "$path" 2>/dev/null)" = "$mode" ] || fail "$where: $path missing or not mode $mode"
    done < <(manifest /usr deb)
    expect_documents / /usr
    hash -r
    [ "$(command -v korvanel)" = /usr/bin/korvanel ] || fail "$where: korvanel on PATH: '$(command -v korvanel)'"
    expect_runs korvanel
    page=$(man -w korvanel) || fail "$where: man does not find korvanel(1)"
    [ "$page" = /usr/share/man/man1/korvanel.1.gz ] || fail "$where: man finds korvanel(1) at $page"
    completes || fail "$where: bash-completion does not find korvanel's completion"

    # A call to korvanel's name on a session bus of the system's own configuration starts
    # korvanel --service through the package's D-Bus service file, which answers; the
    # service ends with the bus. (The bus and the service speak on stderr.)
    step "$where: D-Bus activation through the installed service file"
    out=$(timeout 90 dbus-run-session -- timeout 60 gdbus call --session \
        --dest io.github.korvanel.Korvanel1 --object-path /io/github/korvanel/Korvanel1 \
        --method org.freedesktop.DBus.Properties.Get io.github.korvanel.Korvanel1 Busy \
        2>/tmp/activation.err) ||
        fail "$where: a call to io.github.korvanel.Korvanel1 did not start korvanel: $(cat /tmp/activation.err)"
    [ "$out" = "(<false>,)" ] ||
        fail "$where: the activated service answered Busy with '$out': $(cat /tmp/activation.err)"

    step "$where: dpkg -r"
    out=$(dpkg -r korvanel 2>&1) || fail "$where: dpkg -r failed: $out"
    ! grep -qiE 'udev|fail' <<<"$out" || fail "$where: dpkg -r alarms: $out"
    while read -r _ path; do
        [ ! -e "$path" ] || fail "$where: $path is still there after dpkg -r"
    done < <(manifest /usr deb)
    hash -r
    ! command -v korvanel >/dev/null || fail "$where: korvanel is still on PATH after dpkg -r"
    ! completes || fail "$where: bash-completion still completes korvanel after dpkg -r"
    # The postrm keeps the package known until it is purged; then nothing is left of it.
    step "$where: dpkg -P"
    out=$(dpkg -P korvanel 2>&1) || fail "$where: dpkg -P failed: $out"
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' korvanel 2>/dev/null || true)
    [ -z "$status" ] || [ "$status" = "un " ] || fail "$where: dpkg still knows korvanel after dpkg -P: '$status'"
    echo "ok ($where): dpkg -i, korvanel from PATH, D-Bus activation, dpkg -r, dpkg -P"
}

udevadm control --ping --timeout=10 || fail "the guest's udevd does not answer"
cycle "udevd running"
udevadm control --exit || fail "cannot stop udevd"
! udevadm control --ping --timeout=2 2>/dev/null || fail "udevd still answers after --exit"
cycle "no udevd"
