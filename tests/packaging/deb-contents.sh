#!/bin/bash
# The .deb's control fields, its files, Debian's changelog and copyright file, and its
# maintainer scripts, without installing it.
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
[ "$(field Recommends)" = "udev, qt6-wayland, ca-certificates" ] || fail "Recommends: $(field Recommends)"
[ "$(field Maintainer)" = "$MAINTAINER" ] || fail "Maintainer: $(field Maintainer), configured $MAINTAINER"

dpkg-deb -x "$deb" "$work/root"
expect_tree "$work/root" /usr deb
expect_documents "$work/root" /usr
owners=$(dpkg-deb -c "$deb" | awk '{ print $2 }' | sort -u)
[ "$owners" = root/root ] || fail "files owned by $owners"

# Debian's changelog: the project's CHANGELOG.md, its latest entry this version, signed by
# the maintainer.
doc=$work/root/usr/share/doc/korvanel
zcat "$doc/changelog.gz" >"$work/changelog" || fail "changelog.gz is not gzip-compressed"
for name in Version Maintainer; do
    want=$VERSION
    [ $name = Version ] || want=$MAINTAINER
    got=$(dpkg-parsechangelog -l "$work/changelog" -S $name 2>&1) || fail "dpkg-parsechangelog: $got"
    [ "$got" = "$want" ] || fail "the changelog's $name is '$got', expected '$want'"
done
while read -r item; do
    grep -qF -- "$item" "$work/changelog" || fail "the changelog lacks CHANGELOG.md's '$item'"
done < <(awk -v v="$VERSION" '/^## \[/ { inside = index($0, "## [" v "]") == 1 }
                            inside && /^- / { sub(/^- /, ""); gsub(/`/, ""); print substr($0, 1, 30) }' \
    "$SOURCE_DIR/CHANGELOG.md")
head -n1 "$doc/copyright" | grep -q '^Format: .*copyright-format/1.0/$' ||
    fail "the copyright file is not in the machine-readable format: $(head -n1 "$doc/copyright")"
# Every file under LICENSE's holders and licence, with its terms word for word: the
# paragraph "License: MIT" of its own, each line indented by a space, an empty one as " .".
files=$(awk '/^Files: \*$/ { inside = 1 } inside && /^$/ { exit } inside' "$doc/copyright")
holders=$(sed -n 's/^Copyright (c) //p' "$SOURCE_DIR/LICENSE")
grep -qxF "Copyright: $holders" <<<"$files" && grep -qx 'License: MIT' <<<"$files" ||
    fail "the copyright file's 'Files: *' is not MIT by $holders: $files"
terms=$(awk '/^$/ { paragraph = "" } !paragraph && /^License: / { paragraph = $0; next }
             paragraph == "License: MIT" && /^ / { sub(/^ /, ""); sub(/^\.$/, ""); print }' \
    "$doc/copyright")
[ "$terms" = "$(sed -n '/^Permission is hereby granted/,$p' "$SOURCE_DIR/LICENSE")" ] ||
    fail "the copyright file's MIT terms are not LICENSE's: $terms"

# The maintainer scripts, as packed, against a fake udevadm that logs its calls:
# "SCRIPT|ARGUMENT|UDEVADM|CALLS". UDEVADM: "running" (udevd answers), "stopped" (udevd does
# not run: ping fails, saying so), "failing" (udevd answers, yet reloading fails), "none".
# CALLS: none, ping (asked only whether udevd runs), or reload (then reloaded the rules and
# applied them to hidraw nodes).
dpkg-deb -e "$deb" "$work/control"
mkdir "$work/running" "$work/stopped" "$work/failing" "$work/none"
fake() {
    printf '#!/bin/sh\necho "$*" >>"%s/calls"\n%s\n' "$work" "$2" >"$work/$1/udevadm"
    chmod +x "$work/$1/udevadm"
}
fake running 'exit 0'
fake stopped '[ "$2" != --ping ] || { echo "Failed to send a ping message" >&2; exit 1; }'
fake failing '[ "$2" = --ping ] || { echo "Failed to reload" >&2; exit 1; }'
ping="control --ping --timeout=10"
reload="$ping
control --reload-rules
trigger --subsystem-match=hidraw --action=change"
while IFS='|' read -r script argument udevadm calls; do
    [ -x "$work/control/$script" ] || fail "no executable $script in the package"
    rm -f "$work/calls"
    status=0
    said=$(PATH=$work/$udevadm "$work/control/$script" "$argument" 2>&1) || status=$?
    [ $status = 0 ] || fail "$script $argument with udevadm $udevadm: exit $status"
    actual=$(cat "$work/calls" 2>/dev/null || true)
    case $calls in
    none) expected="" ;;
    ping) expected=$ping ;;
    reload) expected=$reload ;;
    esac
    [ "$actual" = "$expected" ] ||
        fail "$script $argument with udevadm $udevadm called: '$actual', expected '$expected'"
    # Only a udevd that answers and then fails is worth a word.
    [ "$udevadm" = failing ] || [ -z "$said" ] ||
        fail "$script $argument with udevadm $udevadm said: $said"
done <<'EOF_CASES'
postinst|configure|running|reload
postinst|configure|stopped|ping
postinst|configure|failing|reload
postinst|configure|none|none
postinst|abort-upgrade|running|none
postrm|remove|running|reload
postrm|remove|stopped|ping
postrm|remove|failing|reload
postrm|remove|none|none
postrm|purge|running|none
postrm|upgrade|running|none
EOF_CASES
echo "ok: $(basename "$deb"): fields, files, changelog, copyright and maintainer scripts"
