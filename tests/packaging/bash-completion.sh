#!/bin/bash
# bash completion for korvanel, as installed by `cmake --install` and loaded the way bash
# does it: bash-completion's loader finds it by the command's name in its folders (here
# only the installed tree's), then the completion function answers for each command line.
# After --aim it offers the target names of the settings file korvanel itself would read,
# and nothing else of that file: what is there is never run, and a FIFO does not hang it.
source "$(dirname "$0")/lib.sh"

[ -r /usr/share/bash-completion/bash_completion ] ||
    fail "bash-completion is not installed (scripts/deps.sh --test installs it)"
root=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$root" "$work"' EXIT
out=$(DESTDIR=$root cmake --install "$BUILD_DIR" --prefix /usr/local 2>&1) ||
    fail "cmake --install failed: $out"

# The settings korvanel reads: $HOME/.config/korvanel/korvanel.conf, or the same under an
# absolute XDG_CONFIG_HOME. Names korvanel refuses are not offered; neither are the keys of
# other sections, nor commented ones; a CRLF line and a second [targets] count.
home=$work/home
mkdir -p "$home/.config/korvanel" "$work/xdg/korvanel" "$work/fifo/korvanel" "$work/empty"
# shellcheck disable=SC2016 # the file holds them as text, never to be run
printf '%s\n' \
    '; the team' \
    '[span]' \
    'pan_degrees=270' \
    '[targets]' \
    'alice=120,10' \
    '  bob = 200.5, 30' \
    'Bob-2=10,10' \
    '; carl=1,1' \
    '$(touch PWNED)=1,2' \
    '`touch PWNED`=1,2' \
    'a*=1,1' \
    '1st=1,1' \
    'two words=1,1' \
    'Exactly32charsLong_name-01234567=1,1' \
    'Exactly32charsLong_name-012345678=1,1' \
    'alice=130,10' \
    '[targets2]' \
    'dave=1,1' \
    '[Targets]' \
    'erin=1,1' \
    '[ targets ]' \
    $'frank=1,1\r' >"$home/.config/korvanel/korvanel.conf"
printf '[targets]\nzed=1,1\nzoe=2,2\n' >"$work/xdg/korvanel/korvanel.conf"
mkfifo "$work/fifo/korvanel/korvanel.conf"
all_targets='alice bob Bob-2 Exactly32charsLong_name-01234567 frank'
all_actions='--home --calibrate --aim --fire --targets'
all_options="--help -h --version -V --list --service --watch --device --debug $all_actions"

# expect_completions CASES [VARIABLE=VALUE...]: each line of CASES, "COMMAND LINE|COMPLETIONS"
# (the word being completed is the line's last, empty after a trailing space), completes so
# in a clean bash with HOME and the variables given.
expect_completions() {
    local cases=$1 results
    shift
    # In a clean bash: no completion of korvanel until the loader finds it.
    # shellcheck disable=SC2016 # expanded by the inner bash
    results=$(cd "$work" && timeout 20 env -i HOME="$home" PATH="$PATH" \
        XDG_DATA_DIRS="$root/usr/local/share" "$@" bash --norc --noprofile -c '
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
        done <<<"$0"' "$cases") || fail "${*:-HOME only}: ${results:-timed out or failed}"

    [ "$results" = "$cases" ] || fail "${*:-HOME only}: completions differ (expected, actual):
$(diff <(echo "$cases") <(echo "$results"))"
    echo "ok: $(wc -l <<<"$cases") command lines complete as expected${*:+ with $*}"
}

expect_completions "$(cat <<EOF_CASES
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
korvanel --|--help --version --list --service --watch --device --debug $all_actions
korvanel -|$all_options
korvanel --d|--device --debug
korvanel --deb|--debug
korvanel -V|-V
korvanel --device usb-1-2 |--service --watch $all_actions
korvanel --device usb-1-2 --w|--watch
korvanel --device usb-1-2 --watch g|github: gitlab:
korvanel --device usb-1-2 --watch github:a/b |
korvanel --watch |github: gitlab: jenkins:
korvanel --watch j|jenkins:
korvanel --watch --|
korvanel --watch github:a/b |
korvanel --w|--watch
korvanel --debug --watch g|github: gitlab:
korvanel --device usb-1-2 --s|--service
korvanel --device usb-1-2 --aim a|alice
korvanel --device /dev/hidraw3 --home |$all_actions
korvanel --device usb-1-2 --service |--idle-exit
korvanel --service |--device --idle-exit
korvanel --service --d|--device
korvanel --service --i|--idle-exit
korvanel --service --h|
korvanel --service --device usb-1-2 |--idle-exit
korvanel --service --device usb-1-2 --idle-exit 600 |
korvanel --service --idle-exit |
korvanel --service --idle-exit 6|
korvanel --service --idle-exit 600 |--device
korvanel --service --idle-exit 600 --device usb-1-2 |
korvanel --device usb-1-2 --service --d|
korvanel --device usb-1-2 --service --idle-exit |
korvanel --device usb-1-2 --service --idle-exit 600 |
korvanel --device usb-1-2 1000 |
korvanel --v|--version
korvanel --a|--aim
korvanel |$all_options
korvanel 10|
korvanel up|
korvanel --debug |--device --service --watch $all_actions
korvanel --debug --s|--service
korvanel --debug --service |--device --idle-exit
korvanel --debug --service --device usb-1-2 |--idle-exit
korvanel --debug --service --idle-exit 600 |--device
korvanel --debug --device usb-1-2 --service |--idle-exit
korvanel --debug --device usb-1-2 |--service --watch $all_actions
korvanel --debug --device usb-1-2 --aim a|alice
korvanel --debug --aim |$all_targets
korvanel --debug --home |$all_actions
korvanel --debug 10|
korvanel --debug 1000 |
korvanel --debug --list |
korvanel --help |
korvanel --list u|
korvanel --list --aim |
korvanel --list |--json
korvanel --list --j|--json
korvanel --list --json |
korvanel --aim |$all_targets
korvanel --aim a|alice
korvanel --aim B|Bob-2
korvanel --aim E|Exactly32charsLong_name-01234567
korvanel --aim c|
korvanel --aim 120,|
korvanel --aim \$(|
korvanel --home --aim b|bob
korvanel --aim alice --fire 2 --aim |$all_targets
korvanel --home |$all_actions
korvanel --fire |$all_actions
korvanel --fire 2 --|$all_actions
korvanel --targets --c|--calibrate
korvanel --aim alice |$all_actions
korvanel --home x|
EOF_CASES
)"
[ ! -e "$work/PWNED" ] || fail "completing ran what the settings file holds"

expect_completions "korvanel --aim |zed zoe
korvanel --aim zo|zoe" XDG_CONFIG_HOME="$work/xdg"
expect_completions "korvanel --aim |$all_targets" XDG_CONFIG_HOME=xdg
expect_completions "korvanel --aim |
korvanel --home |$all_actions" XDG_CONFIG_HOME="$work/fifo"
expect_completions "korvanel --aim |" XDG_CONFIG_HOME="$work/empty"
expect_completions "korvanel --aim |" HOME=relative
