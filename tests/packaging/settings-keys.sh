#!/bin/bash
# The README's table of settings keys has a row for every key korvanel reads, with the values
# the key takes and its default, and names no key korvanel does not read. The keys come from
# the program: SETTINGS_KEYS prints its table as "[SECTION]|KEY|VALUES|DEFAULT".
source "$(dirname "$0")/lib.sh"

keys=$("$SETTINGS_KEYS") || fail "$SETTINGS_KEYS failed"
[ -n "$keys" ] || fail "$SETTINGS_KEYS names no key"

# The rows of the table, "| `[SECTION]` `KEY`, ... | WHAT | VALUES |".
table=$(awk '
    $0 == "### The settings file" { inside = 1; next }
    inside && /^#/ { exit }
    inside && /^\| `\[/' "$SOURCE_DIR/README.md")
[ -n "$table" ] || fail "the README's 'The settings file' has no table of keys"

while IFS='|' read -r section key values default; do
    rows=$(awk -F'|' -v section="\`$section\`" -v key="\`$key\`" \
        'index($2, section) == 2 && index($2, key)' <<<"$table")
    [ -n "$rows" ] || fail "the README's table of settings keys lacks $section $key"
    [ "$(wc -l <<<"$rows")" = 1 ] || fail "the README's table names $section $key twice: $rows"
    cell=$(awk -F'|' '{ print $4 }' <<<"$rows")
    grep -qF -- "$values" <<<"$cell" ||
        fail "the README gives $section $key as '$cell', korvanel takes $values"
    if [ -n "$default" ]; then
        grep -qF -- "$default by default" <<<"$cell" ||
            fail "the README gives $section $key as '$cell', its default is $default"
    fi
done <<<"$keys"

# And the other way round: each key of a row is one korvanel reads.
while IFS='|' read -r _ names _; do
    # shellcheck disable=SC2016 # backticks to strip, not a command
    names=$(grep -o '`[^`]*`' <<<"$names" | tr -d '`')
    section=$(head -n 1 <<<"$names")
    for key in $(tail -n +2 <<<"$names"); do
        grep -qxF -- "$section|$key" <(cut -d'|' -f1,2 <<<"$keys") ||
            fail "the README's table of settings keys names $section $key, which korvanel does not read"
    done
done <<<"$table"
echo "ok: the README's table of settings keys is the one korvanel reads"
