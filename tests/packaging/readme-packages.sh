#!/bin/bash
# The README's install commands name every package a build needs, as scripts/deps.sh
# installs them for a build: a new user following one of them on a fresh Debian 12 gets a
# working build. The package's commands also need dpkg-dev (dpkg-shlibdeps and
# dpkg-buildflags).
source "$(dirname "$0")/lib.sh"

needed=$("$SOURCE_DIR/scripts/deps.sh" --print-build) || fail "scripts/deps.sh --print-build failed"
[ -n "$needed" ] || fail "scripts/deps.sh names no package for a build"

# "HEADING|EXTRA PACKAGES": each Install subsection and what it needs beyond a build's.
while IFS='|' read -r heading extra; do
    line=$(awk -v heading="### $heading" '
        $0 == heading { inside = 1; next }
        inside && /^##/ { exit }
        inside && /^sudo apt-get install [^.]/' "$SOURCE_DIR/README.md")
    [ -n "$line" ] || fail "the README's '$heading' has no 'sudo apt-get install' of packages"
    [ "$(wc -l <<<"$line")" = 1 ] || fail "the README's '$heading' installs packages twice: $line"
    read -ra named <<<"${line#sudo apt-get install }"
    for package in $needed $extra; do
        printf '%s\n' "${named[@]}" | grep -qxF -- "$package" ||
            fail "the README's '$heading' does not install $package: $line"
    done
done <<'EOF_CASES'
As a Debian package|dpkg-dev
From source|
EOF_CASES
echo "ok: the README's install commands name every package a build needs"
