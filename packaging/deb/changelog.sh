#!/bin/bash
# Writes the Debian changelog for the package from the project's CHANGELOG.md, so the two
# never disagree: each released version (not "Unreleased") becomes an entry, each "###"
# group a "*" item, each bullet a "-" line, wrapped to 80 columns.
# Usage: changelog.sh CHANGELOG.md PACKAGE "MAINTAINER <ADDRESS>" OUTPUT
set -euo pipefail
[ $# = 4 ] || { echo "usage: $0 CHANGELOG.md PACKAGE MAINTAINER OUTPUT" >&2; exit 2; }
markdown=$1 package=$2 maintainer=$3 output=$4

# "VERSION DATE" of each release, newest first as CHANGELOG.md keeps them.
releases=$(sed -n 's/^## \[\([^]]*\)\] - \([0-9-]*\)$/\1 \2/p' "$markdown")
[ -n "$releases" ] || { echo "$markdown: no released version" >&2; exit 1; }

first=1
while read -r version day; do
    [ $first = 1 ] || echo
    first=0
    echo "$package ($version) unstable; urgency=medium"
    echo
    awk -v version="$version" '
        # Words of TEXT wrapped to 80 columns after FIRST, later lines after REST.
        function emit(text, first, rest,    n, words, i, line) {
            gsub(/`/, "", text)
            n = split(text, words, " ")
            line = first
            for (i = 1; i <= n; i++) {
                if (line != first && line != rest && length(line) + 1 + length(words[i]) > 80) {
                    print line
                    line = rest
                }
                line = (line == first || line == rest) ? line words[i] : line " " words[i]
            }
            if (line != first && line != rest) print line
        }
        function flush() { if (bullet != "") emit(bullet, "    - ", "      "); bullet = "" }
        /^## \[/ { flush(); inside = index($0, "## [" version "]") == 1; next }
        !inside { next }
        /^### / { flush(); sub(/^### */, ""); print "  * " $0 ":"; next }
        /^- / { flush(); bullet = substr($0, 3); next }
        /^  +[^ ]/ && bullet != "" { sub(/^ +/, ""); bullet = bullet " " $0; next }
        /^[ \t]*$/ { flush(); next }
        END { flush() }
    ' "$markdown"
    echo
    echo " -- $maintainer  $(LC_ALL=C date -u -R -d "$day")"
done <<<"$releases" >"$output.part"
mv "$output.part" "$output"
