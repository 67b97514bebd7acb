#!/bin/bash
# Every path that the .deb's own files name is where the package puts it: the D-Bus service
# file, the systemd user unit, the manual page, the desktop entry, the metainfo, and the place
# where korvanel looks for korvanel-window when it is not beside it. Both ways of starting
# the service run the package's binary. Unpacked with dpkg-deb, not installed.
source "$(dirname "$0")/lib.sh"

deb=$(echo "$DEB_DIR"/*.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
expect_named_paths "$root" /usr

# A build configured for another prefix, as the test build is, makes no .deb: its files
# would name that prefix.
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD_DIR/CMakeCache.txt")
if [ "$prefix" = /usr ]; then
    echo "note: the test build is configured for /usr: no other prefix to see refused"
    exit 0
fi
status=0
said=$(cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$root/refused" 2>&1) || status=$?
[ $status != 0 ] && grep -qF -- "-DCMAKE_INSTALL_PREFIX=/usr" <<<"$said" ||
    fail "cpack of a build for $prefix: exit $status, said: $said"
# Refused at once, before anything is staged for packing.
[ ! -e "$root/refused/_CPack_Packages" ] || fail "cpack went on to pack a build for $prefix: $said"
echo "ok: cpack refuses a .deb of a build for $prefix"
