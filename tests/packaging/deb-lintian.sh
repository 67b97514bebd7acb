#!/bin/bash
# lintian at its strictest finds no error, warning or info in the .deb (pedantic remarks and
# experimental tags are shown, not failed on). The package's overrides, each with its reason,
# are in packaging/deb/lintian-overrides; one that no longer matches is reported by lintian
# (unused-override) and fails the test.
source "$(dirname "$0")/lib.sh"

deb=$(echo "$DEB_DIR"/*.deb)
# lintian's warning about running as root goes to stderr, its tags to stdout.
status=0
# (--show-overrides would count the overridden tags as failures.)
out=$(lintian -EvIL +pedantic --no-cfg --fail-on error,warning,info "$deb" 2>"$DEB_DIR/lintian.err") ||
    status=$?
[ -z "$out" ] || echo "$out"
tags=$(grep -E '^[EWI]: ' <<<"$out" || true)
[ -z "$tags" ] || fail "lintian: $tags"
[ $status = 0 ] || fail "lintian exited with $status: $(cat "$DEB_DIR/lintian.err")"
echo "ok: lintian -EvIL +pedantic: no error, warning or info in $(basename "$deb")"
