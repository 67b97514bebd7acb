#!/bin/bash
# The packaged program has every hardening feature Debian's flags give: PIE, stack
# protector, fortified libc calls, read-only relocations, immediate binding. A plain build
# ($KORVANEL, no KORVANEL_DEB_FLAGS) keeps CMake's own flags, so it binds lazily.
#
# Control flow protection is not asked for: Debian 12's dpkg-buildflags has no such feature,
# and its C start files (Scrt1.o, crti.o) lack the IBT/SHSTK property, so no program linked
# there can show it.
source "$(dirname "$0")/lib.sh"

deb=$(echo "$DEB_DIR"/*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"

out=$(hardening-check --nocfprotection "$work/usr/bin/korvanel" 2>&1) ||
    fail "hardening-check on the packaged korvanel: $out"
echo "$out"

out=$(hardening-check --nocfprotection "$KORVANEL" 2>&1) || true
grep -q 'Immediate binding: no' <<<"$out" ||
    fail "a plain build has Debian's flags, which only KORVANEL_DEB_FLAGS should give: $out"
echo "ok: the packaged korvanel is hardened; a plain build is not"
