#!/bin/bash
# Makes the .deb as the README tells a new user to: its "As a Debian package" commands, run
# in a copy of the source tree that has only what git sees (no build trees), apart from
# installing packages and the package itself. The .deb lands in $DEB_DIR for the other
# packaging tests.
source "$(dirname "$0")/lib.sh"

rm -rf "$DEB_DIR"
mkdir -p "$DEB_DIR/source"
# Files deleted but not yet committed are still listed: tar passes them by.
git -C "$SOURCE_DIR" ls-files -z --cached --others --exclude-standard |
    tar -C "$SOURCE_DIR" --null -T - --ignore-failed-read -cf - 2>/dev/null |
    tar -C "$DEB_DIR/source" -xf - || fail "cannot copy the source tree"

# The README's commands: the lines of the first sh block after its package heading.
commands=$(awk '/^### As a Debian package/ { section = 1 }
                section && /^```sh/ { inside = 1; next }
                inside && /^```/ { exit }
                inside' "$SOURCE_DIR/README.md")
grep -q 'cpack -G DEB' <<<"$commands" || fail "the README's package commands do not make a .deb: $commands"
# Installing packages is scripts/deps.sh's part (readme-packages.sh checks the README's list).
commands=$(grep -v '^sudo ' <<<"$commands")
echo "README commands:"
echo "$commands"
(cd "$DEB_DIR/source" && bash -euo pipefail -c "$commands") >"$DEB_DIR/build.log" 2>&1 ||
    fail "the README's package commands failed: $(tail -n 30 "$DEB_DIR/build.log")"

debs=("$DEB_DIR"/source/build/dist/*.deb)
if [ ${#debs[@]} != 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "expected one .deb in build/dist: $(ls "$DEB_DIR/source/build/dist")"
fi
cp "${debs[0]}" "$DEB_DIR/"
echo "ok: made $(basename "${debs[0]}") with the README's commands"
