#!/usr/bin/env bash
# Installs what korvanel needs to build (and, with --test, to run every test) on Debian 12.
# Only packages that are missing are installed; apt-get runs as root or through sudo.
set -euo pipefail

packages=(build-essential cmake pkg-config qt6-base-dev libudev-dev libxcb-xkb-dev)
if [[ "${1:-}" == "--test" ]]; then
    packages+=(libgtest-dev libgmock-dev xvfb xauth xdotool
               qemu-system-x86 busybox-static cpio kmod udev xz-utils util-linux
               clang libclang-rt-14-dev desktop-file-utils)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    as_root=(sudo)
fi
echo "deps: installing ${missing[*]}"
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
