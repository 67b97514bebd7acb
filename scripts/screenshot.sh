#!/usr/bin/env bash
# Makes docs/window.png: the real window on Xvfb during `korvanel 3000 slow up`.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$top/build/release/app/korvanel}
out=${2:-$top/docs/window.png}
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshot: needs $tool (xvfb, xdotool, imagemagick)" >&2; exit 1; }
done

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp -noreset &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$binary" 3000 slow up &
app=$!
window=$(xdotool search --sync --name '^korvanel$' | head -n 1)
sleep 1 # a few ticks, so the indicators show the command
import -window "$window" "$out"
wait "$app"
echo "screenshot: wrote $out"
