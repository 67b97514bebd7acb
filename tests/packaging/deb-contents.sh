#!/bin/bash
# The .deb's control fields, its files and its postinst, without installing it.
source "$(dirname "$0")/lib.sh"

deb=$(echo "$DEB_DIR"/*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = korvanel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version), expected $VERSION"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
# dpkg-shlibdeps names the library packages with their lowest versions, e.g. "libudev1 (>= 183)".
depends=$(field Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libudev1 libc6; do
    grep -qE "(^|, )$library \(>= [^)]+\)" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(field Recommends)" = udev ] || fail "Recommends: $(field Recommends)"
[ "$(field Maintainer)" ] || fail "no Maintainer"

dpkg-deb -x "$deb" "$work/root"
expect_tree "$work/root" /usr
owners=$(dpkg-deb -c "$deb" | awk '{ print $2 }' | sort -u)
[ "$owners" = root/root ] || fail "files owned by $owners"

# The postinst, as packed, against a udevadm that logs its calls: "ARGUMENT|UDEVADM|RELOADS"
# (RELOADS: whether it asks udev to reload the rules and apply them to hidraw nodes).
dpkg-deb -e "$deb" "$work/control"
postinst=$work/control/postinst
[ -x "$postinst" ] || fail "no executable postinst in the package"
mkdir "$work/ok" "$work/failing" "$work/none"
printf '#!/bin/sh\necho "$*" >>"%s/calls"\n' "$work" >"$work/ok/udevadm"
printf '#!/bin/sh\necho "$*" >>"%s/calls"\nexit 1\n' "$work" >"$work/failing/udevadm"
chmod +x "$work/ok/udevadm" "$work/failing/udevadm"
reload="control --reload-rules
trigger --subsystem-match=hidraw --action=change"
while IFS='|' read -r argument udevadm reloads; do
    rm -f "$work/calls"
    status=0
    PATH=$work/$udevadm "$postinst" "$argument" || status=$?
    [ $status = 0 ] || fail "postinst $argument with udevadm $udevadm: exit $status"
    actual=$(cat "$work/calls" 2>/dev/null || true)
    expected=""
    [ "$reloads" = no ] || expected=$reload
    [ "$actual" = "$expected" ] ||
        fail "postinst $argument with udevadm $udevadm called: '$actual', expected '$expected'"
done <<'EOF_CASES'
configure|ok|yes
configure|failing|yes
configure|none|no
abort-upgrade|ok|no
EOF_CASES
echo "ok: $(basename "$deb"): fields, files and postinst"
