#!/bin/bash
# The launcher's node may not be read or written by the user running korvanel: korvanel says
# so in one line on stderr, does not crash, runs its time and writes nothing.
source "$(dirname "$0")/lib.sh"

start_launcher launcher "${roomy[@]}"
node=$(wait_for_node 1941 8021) || exit 1
# Whatever rules udev applied: root only, as on a system without our rule.
chown root:root "$node" && chmod 0600 "$node" || fail "cannot restrict $node"

user=nobody
home=/tmp/home-$user
mkdir -p -m 700 "$home" && chown "$user" "$home"
korvanel_as=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups
    env HOME="$home" XDG_RUNTIME_DIR="$home")
"${korvanel_as[@]}" test -r "$node" -o -w "$node" && fail "$user can still open $node"

step "korvanel 1500 up as $user"
run_korvanel 60 1500 up
expect_status 0
expect_lines "output reports" "" "$(outputs launcher)"
[ "$(wc -l <"$work/korvanel.stderr")" = 1 ] || fail "expected one line on stderr"
grep -q "$node" "$work/korvanel.stderr" || fail "the diagnostic does not name $node"
step "passed: $(cat "$work/korvanel.stderr")"
