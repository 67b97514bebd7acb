#!/bin/bash
# The interface on the session bus as it is shipped: its XML well-formed (the adaptor's
# generator stops quietly at the first fault, so a member would just be missing), every
# member in the generated adaptor, and the activation file and user unit naming the same bus
# name and the installed binary.
source "$(dirname "$0")/lib.sh"

xml=$SOURCE_DIR/bus/io.github.korvanel.Korvanel1.xml
adaptor=$BUILD_DIR/bus/io.github.korvanel.Korvanel1Adaptor.h
xmllint --noout "$xml" || fail "$xml is not well-formed"
[ -f "$adaptor" ] || fail "no generated adaptor at $adaptor"
members=$(xmllint --xpath '//interface/method/@name | //interface/property/@name' "$xml" |
    sed 's/ *name="\([^"]*\)"/\1\n/g' | sed '/^$/d')
[ "$(wc -l <<<"$members")" -ge 11 ] || fail "the XML's members were not all found: $members"
while read -r member; do
    grep -qE "(void|uint|inline .*) $member\(|READ $member\b|Q_PROPERTY\(.* $member READ" "$adaptor" ||
        grep -q "Q_PROPERTY(.* $member " "$adaptor" ||
        fail "$member is in the XML but not in the generated adaptor"
done <<<"$members"

name=io.github.korvanel.Korvanel1
service=$BUILD_DIR/packaging/dbus/$name.service
unit=$BUILD_DIR/packaging/systemd/korvanel.service
grep -qx "Name=$name" "$service" || fail "$service does not name $name"
# Started by the bus, the service ends once unneeded: it would hold the launcher for good.
grep -qx "Exec=/[^ ]*/korvanel --service --idle-exit 600" "$service" ||
    fail "$service does not start korvanel --service --idle-exit 600"
grep -qx "SystemdService=korvanel.service" "$service" || fail "$service names no user unit"
grep -qx "Type=dbus" "$unit" || fail "$unit is not Type=dbus"
grep -qx "BusName=$name" "$unit" || fail "$unit does not name $name"
grep -qx "ExecStart=/[^ ]*/korvanel --service --idle-exit 600" "$unit" ||
    fail "$unit does not start korvanel --service --idle-exit 600"
watch=$BUILD_DIR/packaging/systemd/korvanel-watch.service
grep -qx "ExecStart=/[^ ]*/korvanel --watch" "$watch" || fail "$watch does not start korvanel --watch"
grep -qx "Restart=on-failure" "$watch" || fail "$watch is not restarted on failure"
grep -qx "RestartPreventExitStatus=10 18" "$watch" || fail "$watch restarts after 10 or 18"
echo "bus interface: $(wc -l <<<"$members") members, activation file and user unit agree"
