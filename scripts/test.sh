#!/usr/bin/env bash
# Builds korvanel with its tests and runs every one of them.
# KORVANEL_PRESET picks the build (release, debug, asan, tsan); release by default.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=${KORVANEL_PRESET:-release}
"$top/scripts/deps.sh" --test
cd "$top"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset" "$@"
