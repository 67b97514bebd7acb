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
# Whether a fresh bash with bash-completion's defaults finds a completion for korvanel.
completes() {
    env -i PATH=/usr/bin:/bin HOME=/nonexistent bash --norc --noprofile -c \
        'source /usr/share/bash-completion/bash_completion && __load_completion korvanel'
}
installed=no
remove() {
    if [ $installed = yes ]; then
        dpkg -P korvanel >/dev/null 2>&1 || true
    fi
}
trap remove EXIT

# udevd may not run here: the postinst must not fail for it.
out=$(dpkg -i "$deb" 2>&1) || fail "dpkg -i failed: $out"
installed=yes
! grep -qiE 'udev|fail' <<<"$out" || fail "dpkg -i alarms: $out"

while read -r mode path; do
    [ "$(stat -c %a "$path" 2>/dev/null)" = "$mode" ] || fail "$path missing or not mode $mode"
done < <(manifest /usr deb)
expect_documents / /usr
hash -r
[ "$(command -v korvanel)" = /usr/bin/korvanel ] || fail "korvanel on PATH: '$(command -v korvanel)'"
expect_runs korvanel
page=$(man -w korvanel) || fail "man does not find korvanel(1)"
[ "$page" = /usr/share/man/man1/korvanel.1.gz ] || fail "man finds korvanel(1) at $page"
completes || fail "bash-completion does not find korvanel's completion"

out=$(dpkg -r korvanel 2>&1) || fail "dpkg -r failed: $out"
installed=no
! grep -qiE 'udev|fail' <<<"$out" || fail "dpkg -r alarms: $out"
while read -r _ path; do
    [ ! -e "$path" ] || fail "$path is still there after dpkg -r"
done < <(manifest /usr deb)
! command -v korvanel >/dev/null || fail "korvanel is still on PATH after dpkg -r"
! completes || fail "bash-completion still completes korvanel after dpkg -r"
# The postrm keeps the package known until it is purged; then nothing is left of it.
out=$(dpkg -P korvanel 2>&1) || fail "dpkg -P failed: $out"
status=$(dpkg-query -W -f='${db:Status-Abbrev}' korvanel 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = "un " ] || fail "dpkg still knows korvanel after dpkg -P: '$status'"
echo "ok: dpkg -i, korvanel from PATH, dpkg -r, dpkg -P"
