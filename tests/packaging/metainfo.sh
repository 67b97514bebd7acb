#!/bin/bash
# The AppStream metainfo as packaging/Metainfo.cmake writes it, with and without a
# screenshot address: valid under appstreamcli with no remark, and with the screenshot
# exactly when an address is given (AppStream takes screenshots from the web only).
source "$(dirname "$0")/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/applications"
cp "$SOURCE_DIR/packaging/korvanel.desktop" "$work/applications/"

# "SCREENSHOT ADDRESS|SCREENSHOTS": the address given, and the screenshots that follow.
while IFS='|' read -r url screenshots; do
    file=$work/io.github.korvanel.korvanel.metainfo.xml
    rm -f "$file"
    out=$(cmake -DMETAINFO_TEMPLATE="$SOURCE_DIR/packaging/io.github.korvanel.korvanel.metainfo.xml.in" \
        -DMETAINFO_OUTPUT="$file" -DCHANGELOG="$SOURCE_DIR/CHANGELOG.md" \
        -DPROJECT_VERSION="$VERSION" -DSCREENSHOT_URL="$url" \
        -P "$SOURCE_DIR/packaging/Metainfo.cmake" 2>&1) || fail "Metainfo.cmake with '$url': $out"
    expect_metainfo "$file" "$work/applications"
    count=$(xmllint --xpath 'count(/component/screenshots/screenshot)' "$file")
    [ "$count" = "$screenshots" ] || fail "with '$url': $count screenshots, expected $screenshots"
    if [ -n "$url" ]; then
        [ "$(xmllint --xpath 'string(//screenshot/image)' "$file")" = "$url" ] ||
            fail "the screenshot is not at $url"
    fi
done <<'EOF_CASES'
|0
https://korvanel.example/window.png|1
EOF_CASES

# A version CHANGELOG.md does not date cannot be released.
out=$(cmake -DMETAINFO_TEMPLATE="$SOURCE_DIR/packaging/io.github.korvanel.korvanel.metainfo.xml.in" \
    -DMETAINFO_OUTPUT="$work/undated.xml" -DCHANGELOG="$SOURCE_DIR/CHANGELOG.md" \
    -DPROJECT_VERSION=99.0.0 -DSCREENSHOT_URL= -P "$SOURCE_DIR/packaging/Metainfo.cmake" 2>&1) &&
    fail "Metainfo.cmake released 99.0.0, which CHANGELOG.md does not date"
grep -q "no dated entry for 99.0.0" <<<"$out" || fail "Metainfo.cmake for 99.0.0 said: $out"
echo "ok: the metainfo is valid with and without a screenshot"
