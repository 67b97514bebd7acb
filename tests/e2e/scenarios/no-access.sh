#!/bin/bash
# The launcher's node may not be read or written by the user running korvanel: korvanel says
# so on stderr, runs its time, writes nothing, and ends with status 12 after a line saying
# that no launcher could be driven.
source "$(dirname "$0")/lib.sh"

plug_launcher_for_nobody
user=nobody

step "korvanel 1500 up as $user"
run_korvanel 60 1500 up
expect_status 12
expect_lines "output reports" "" "$(outputs launcher)"
[ "$(wc -l <"$work/korvanel.stderr")" = 2 ] || fail "expected two lines on stderr"
head -n 1 "$work/korvanel.stderr" | grep -q "^korvanel: $node cannot be driven: you may not open it" ||
    fail "the first line does not name $node"
tail -n 1 "$work/korvanel.stderr" | grep -q "no launcher could be driven: $node" ||
    fail "the last line does not say the run drove nothing"
step "passed: $(cat "$work/korvanel.stderr")"
