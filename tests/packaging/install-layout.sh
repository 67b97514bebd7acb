#!/bin/bash
# `cmake --install` into a DESTDIR with the /usr/local prefix: every file in its place, the
# rule where udev reads it (never under the prefix), the documents sound, and every path they
# name installed. No root needed.
source "$(dirname "$0")/lib.sh"

prefix=/usr/local
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

out=$(DESTDIR=$root cmake --install "$BUILD_DIR" --prefix "$prefix" 2>&1) ||
    fail "cmake --install failed: $out"

expect_rule_dir_read_by_udev
expect_tree "$root" "$prefix"
expect_documents "$root" "$prefix"
expect_named_paths "$root" "$prefix"
expect_runs "$root$prefix/bin/korvanel"
echo "ok: cmake --install lays out $(manifest "$prefix" | wc -l) files under $prefix and $UDEV_DIR"
