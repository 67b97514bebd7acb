#!/bin/bash
# Installs the .deb with dpkg on this machine, checks that korvanel works from PATH with its
# files in place, and removes it again. It changes the system: meant for a throw-away
# machine such as CI's, run as root.
source "$(dirname "$0")/lib.sh"

[ "$(id -u)" = 0 ] || fail "this test installs a package with dpkg and must run as root"
if dpkg-query -W -f='${Status}' korvanel 2>/dev/null | grep -q ' installed$'; then
    fail "korvanel is installed already; this test would replace and remove it (dpkg -r korvanel first)"
fi

deb=$(echo "$DEB_DIR"/*.deb)
installed=no
remove() {
    if [ $installed = yes ]; then
        dpkg -r korvanel >/dev/null 2>&1 || true
    fi
}
trap remove EXIT

# udevd may not run here: the postinst must not fail for it.
out=$(dpkg -i "$deb" 2>&1) || fail "dpkg -i failed: $out"
installed=yes

while read -r mode path; do
    [ "$(stat -c %a "$path" 2>/dev/null)" = "$mode" ] || fail "$path missing or not mode $mode"
done < <(manifest /usr)
expect_documents / /usr
hash -r
[ "$(command -v korvanel)" = /usr/bin/korvanel ] || fail "korvanel on PATH: '$(command -v korvanel)'"
expect_runs korvanel
page=$(man -w korvanel) || fail "man does not find korvanel(1)"
[ "$page" = /usr/share/man/man1/korvanel.1 ] || fail "man finds korvanel(1) at $page"

out=$(dpkg -r korvanel 2>&1) || fail "dpkg -r failed: $out"
installed=no
while read -r _ path; do
    [ ! -e "$path" ] || fail "$path is still there after dpkg -r"
done < <(manifest /usr)
! command -v korvanel >/dev/null || fail "korvanel is still on PATH after dpkg -r"
echo "ok: dpkg -i, korvanel from PATH, dpkg -r"
