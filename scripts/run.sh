#!/usr/bin/env bash
# Builds korvanel (Release) and runs it with the arguments given.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build/app" -DCMAKE_BUILD_TYPE=Release -DKORVANEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$top/build/app" --target korvanel -j"$(nproc)"
exec "$top/build/app/app/korvanel" "$@"
