#!/bin/bash
# The udev rule at work on a real kernel and udevd, in a guest (tests/e2e/run-in-guest.sh):
# with a user active at the seat, the launcher's hidraw node becomes theirs to read and
# write, through the uaccess tag and 73-seat-late.rules, not through a world-writable mode.
# Another HID device stays root's. The postinst's commands hand over a launcher that was
# plugged in before the rule was installed; one plugged in later gets access at once.
#
# Environment: VL, KORVANEL (binaries), RULE (the rule file), POSTINST (the package script).
# shellcheck disable=SC2154 # roomy comes from the scenarios' lib.sh
source "$(dirname "$0")/../e2e/scenarios/lib.sh"

user=nobody
uid=$(id -u $user)
as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
# shellcheck disable=SC2016 # $1 belongs to the inner shell
can_use() { "${as_user[@]}" sh -c 'test -r "$1" && test -w "$1"' - "$1"; }

# expect_access NODE yes|no: whether the user may read and write NODE; never world-writable.
expect_access() {
    local node=$1 want=$2 mode
    mode=$(stat -c %a "$node")
    (((8#$mode & 2) == 0)) || fail "$node is world-writable (mode $mode)"
    if can_use "$node"; then
        [ "$want" = yes ] || fail "$user may use $node (mode $mode, $(tags "$node"))"
    else
        [ "$want" = no ] || fail "$user may not use $node (mode $mode, $(tags "$node"))"
    fi
}
tags() { udevadm info --query=property --name="$1" | grep '^TAGS=' || echo "no tags"; }

# The guest shares this machine's root, so korvanel installed here (as a package or from
# source) has its rule in udev's folders already. Each such file is covered with an empty one
# for this guest, so the test starts from no rule whether or not korvanel is installed. The
# rule under test goes in under a name of its own, which no file in /etc can mask.
step "korvanel's rules installed on this machine hidden from udev"
dirs=()
for dir in /etc/udev/rules.d /usr/local/lib/udev/rules.d /usr/lib/udev/rules.d /lib/udev/rules.d; do
    [ -d "$dir" ] || continue
    dir=$(realpath "$dir") # /lib may be /usr/lib
    [[ " ${dirs[*]} " == *" $dir "* ]] || dirs+=("$dir")
done
# A few greps over all the files: each process started is slow in the guest. (No process
# substitution: the guest's /dev has no /dev/fd.)
mapfile -t rules <<<"$(find "${dirs[@]}" -maxdepth 1 -type f -name '*.rules')"
hide=$({
    printf '%s\n' "${rules[@]}" | grep korvanel
    grep -l 1941 "${rules[@]}" | xargs -r grep -l 8021
} | sort -u) || true
for file in $hide; do
    mount --bind /dev/null "$file" || fail "cannot hide $file"
    echo "hidden: $file"
done
udevadm control --reload-rules || fail "udev did not reload its rules"

# What logind records for the seat: uaccess gives the active user of seat0 an ACL.
step "user $user ($uid) active at seat0"
mkdir -p /run/systemd/seats
printf 'ACTIVE=c1\nACTIVE_UID=%s\n' "$uid" >/run/systemd/seats/seat0

step "before the rule: the launcher and another device are root's"
start_launcher early "${roomy[@]}"
start_launcher other --product 0x8022 "${roomy[@]}"
early=$(wait_for_node 1941 8021) || exit 1
other=$(wait_for_node 1941 8022) || exit 1
expect_access "$early" no
expect_access "$other" no

step "the rule installed, the postinst run"
mkdir -p /run/udev/rules.d
cp "$RULE" /run/udev/rules.d/70-korvanel-under-test.rules
sh "$POSTINST" configure || fail "postinst exited with $?"
udevadm settle --timeout=10 || fail "udev did not settle"
expect_access "$early" yes
expect_access "$other" no
stop_launcher early

step "a launcher plugged in with the rule in place"
start_launcher launcher "${roomy[@]}"
node=$(wait_for_node 1941 8021) || exit 1
expect_access "$node" yes
tags "$node" | grep -q ':uaccess:' || fail "$node lacks the uaccess tag: $(tags "$node")"

step "korvanel 1500 up as $user"
home=/tmp/home-$user
mkdir -p "$home" && chmod 700 "$home" && chown "$user" "$home" || fail "cannot make $home"
# shellcheck disable=SC2034 # used by run_korvanel
korvanel_as=("${as_user[@]}" env HOME="$home" XDG_RUNTIME_DIR="$home")
run_korvanel 60 1500 up
expect_status 0
expect_lines "output reports" "$(report 01)
$(report 00)" "$(outputs launcher)"
step "passed"
