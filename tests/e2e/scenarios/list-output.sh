#!/bin/bash
# What korvanel --list prints. A process whose name sets the terminal's title and starts a
# line of its own holds the launcher: the list names it escaped, on the launcher's line, with
# no ESC or BEL. Then standard output is a full device: --list, --help and --version fail
# with status 15 and say so on standard error.
source "$(dirname "$0")/lib.sh"

start_launcher launcher "${roomy[@]}"
node=$(wait_for_node 1941 8021) || exit 1

hostile=$'\e]0;PWN\a\nok'
step "a process named ESC ]0;PWN BEL LF ok holds $node"
# Locks the node as a korvanel does (flock), then names itself; says "ready" once both hold.
perl -e '
    use Fcntl ":flock";
    open(my $node, "+<", $ARGV[0]) or die "open $ARGV[0]: $!";
    flock($node, LOCK_EX | LOCK_NB) or die "flock: $!";
    open(my $comm, ">", "/proc/self/comm") or die "/proc/self/comm: $!";
    print $comm $ARGV[1];
    close($comm) or die "/proc/self/comm: $!";
    print "ready\n";
    close(STDOUT);
    sleep 600;' "$node" "$hostile" >"$work/holder.ready" 2>"$work/holder.stderr" &
holder=$!
helper_pids+=("$holder")
wait_until 10 "the holder to lock the node" grep -qx ready "$work/holder.ready"
[ "$(cat "/proc/$holder/comm")" = "$hostile" ] || fail "the holder did not get its name"

step "korvanel --list"
run_korvanel 60 --list >"$work/list.out"
# 12: the only launcher is held.
expect_status 12
grep -q $'\e' "$work/list.out" && fail "ESC in the list"
grep -q $'\a' "$work/list.out" && fail "BEL in the list"
expect_lines "the list" "$node  korvanel-virtual-launcher  1941:8021  not calibrated  cannot be driven: in use by process $holder (\\x1b]0;PWN\\x07\\x0aok)
  End that program to drive the launcher from here." "$(cat "$work/list.out")"
[ -s "$work/korvanel.stderr" ] && fail "korvanel --list said something on standard error"

full=/dev/full
if [ ! -c "$full" ]; then
    full=$work/full
    mknod "$full" c 1 7 || fail "no /dev/full, and mknod cannot make one"
fi
for option in --list --help --version; do
    step "korvanel $option >$full"
    run_korvanel 60 "$option" >"$full"
    expect_status 15
    expect_lines "korvanel $option: standard error" \
        "korvanel: write error: No space left on device" "$(cat "$work/korvanel.stderr")"
done
step "passed"
