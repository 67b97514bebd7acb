#!/bin/bash
# Makes the .deb with cpack in the build tree, as a packager would, into $DEB_DIR.
source "$(dirname "$0")/lib.sh"

rm -rf "$DEB_DIR"
mkdir -p "$DEB_DIR"
cd "$BUILD_DIR" || fail "no build tree at $BUILD_DIR"
cpack -G DEB -B "$DEB_DIR" >"$DEB_DIR/cpack.log" 2>&1 || fail "cpack failed: $(cat "$DEB_DIR/cpack.log")"
debs=("$DEB_DIR"/*.deb)
if [ ${#debs[@]} != 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "expected one .deb in $DEB_DIR: $(ls "$DEB_DIR")"
fi
echo "ok: made ${debs[0]}"
