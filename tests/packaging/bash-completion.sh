#!/bin/bash
# bash completion for korvanel, as installed by `cmake --install` and loaded the way bash
# does it: bash-completion's loader finds it by the command's name in its folders (here
# only the installed tree's), then the completion function answers for each command line.
source "$(dirname "$0")/lib.sh"

[ -r /usr/share/bash-completion/bash_completion ] ||
    fail "bash-completion is not installed (scripts/deps.sh --test installs it)"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
out=$(DESTDIR=$root cmake --install "$BUILD_DIR" --prefix /usr/local 2>&1) ||
    fail "cmake --install failed: $out"

# "COMMAND LINE|COMPLETIONS": the word being completed is the line's last (empty after a
# trailing space).
cases=$(cat <<'EOF_CASES'
korvanel 1000 le|left
korvanel 1000 LE|LEFT
korvanel 1000 Ri|Right
korvanel 1000 lE|lEFT
korvanel 1000 |up down left right fire slow
korvanel 1000 up f|fire
korvanel 1000 up FIRE s|slow
korvanel -5 d|down
korvanel 0x2a u|up
korvanel 1000 x|
korvanel 1000 left|left
korvanel --|--help --version --list
korvanel -|--help -h --version -V --list
korvanel --v|--version
korvanel |
korvanel 10|
korvanel --help |
korvanel --list u|
EOF_CASES
)

# In a clean bash: no completion of korvanel until the loader finds it.
# shellcheck disable=SC2016 # expanded by the inner bash
results=$(env -i HOME="$root" PATH="$PATH" XDG_DATA_DIRS="$root/usr/local/share" \
    bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    complete -p korvanel >/dev/null 2>&1 && { echo "completion defined before loading"; exit 1; }
    __load_completion korvanel || { echo "bash-completion does not find korvanel"; exit 1; }
    function=$(complete -p korvanel | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
    [ -n "$function" ] || { echo "no completion function: $(complete -p korvanel)"; exit 1; }
    while IFS="|" read -r line _; do
        read -ra COMP_WORDS <<<"$line"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$line COMP_POINT=${#line}
        COMPREPLY=(unset)
        "$function" korvanel "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        echo "$line|${COMPREPLY[*]}"
    done <<<"$0"' "$cases") || fail "$results"

[ "$results" = "$cases" ] || fail "completions differ (expected, actual):
$(diff <(echo "$cases") <(echo "$results"))"
echo "ok: $(wc -l <<<"$cases") command lines complete as expected"
