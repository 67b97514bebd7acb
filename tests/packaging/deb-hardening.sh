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

# Every program in the package, korvanel-window too.
programs=0
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file")" = $'\x7fELF' ] || continue
    programs=$((programs + 1))
    out=$(hardening-check --nocfprotection "$file" 2>&1) ||
        fail "hardening-check on the packaged ${file#"$work"}: $out"
    echo "$out"
done < <(find "$work" -type f -print0)
[ "$programs" -ge 2 ] || fail "the package holds $programs programs, not korvanel and korvanel-window"

out=$(hardening-check --nocfprotection "$KORVANEL" 2>&1) || true
grep -q 'Immediate binding: no' <<<"$out" ||
    fail "a plain build has Debian's flags, which only KORVANEL_DEB_FLAGS should give: $out"
echo "ok: the $programs packaged programs are hardened; a plain build is not"
