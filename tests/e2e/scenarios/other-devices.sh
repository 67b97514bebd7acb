#!/bin/bash
# HID devices that are not the launcher, one present from the start and one appearing during
# the run, each differing from it in one ID only: korvanel writes nothing to them and drives
# the launcher as usual.
source "$(dirname "$0")/lib.sh"

start_launcher other_product --product 0x8022 "${roomy[@]}"
start_launcher launcher "${roomy[@]}"
wait_for_node 1941 8022 >/dev/null || exit 1
wait_for_node 1941 8021 >/dev/null || exit 1

step "korvanel 4000 up; another device appears meanwhile"
start_korvanel 4000 up
wait_until 30 "korvanel to send Up" logged 1 launcher output
start_launcher other_vendor --vendor 0x1942 "${roomy[@]}"
wait_for_node 1942 8021 >/dev/null || exit 1
wait_korvanel 60
expect_status 0

expect_lines "output reports to the launcher" "$(report 01)
$(report 00)" "$(outputs launcher)"
expect_lines "output reports to 1941:8022" "" "$(outputs other_product)"
expect_lines "output reports to 1942:8021" "" "$(outputs other_vendor)"
step "passed"
