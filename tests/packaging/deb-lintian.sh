#!/bin/bash
# lintian at its strictest finds no error and no warning in the .deb. Infos, pedantic remarks
# and experimental tags are shown, not failed on: the one info seen, spelling-error-in-binary,
# reads two neighbouring strings of .rodata as one word, and which words meet depends on how
# the compiler lays the messages out, so no override could stay true for long.
source "$(dirname "$0")/lib.sh"

deb=$(echo "$DEB_DIR"/*.deb)
# lintian's warning about running as root goes to stderr, its tags to stdout.
status=0
# (--show-overrides would count the overridden tags as failures.)
out=$(lintian -EvIL +pedantic --no-cfg --fail-on error,warning "$deb" 2>"$DEB_DIR/lintian.err") ||
    status=$?
[ -z "$out" ] || echo "$out"
tags=$(grep -E '^[EW]: ' <<<"$out" || true)
[ -z "$tags" ] || fail "lintian: $tags"
[ $status = 0 ] || fail "lintian exited with $status: $(cat "$DEB_DIR/lintian.err")"
echo "ok: lintian -EvIL +pedantic: no error or warning in $(basename "$deb")"
