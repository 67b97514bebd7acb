#!/usr/bin/env bash
# Installs what korvanel needs to build (and, with --test, to run every test) on Debian 12.
# Only packages that are missing are installed; apt-get runs as root or through sudo.
# --print-build prints the packages a build needs, one a line, and installs nothing: the
# README's install commands must name each of them (a packaging test checks).
set -euo pipefail

# qt6-wayland: the window is a native client in a Wayland session.
packages=(build-essential cmake pkg-config qt6-base-dev libudev-dev libxcb-xkb-dev qt6-wayland)
if [[ "${1:-}" == "--print-build" ]]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi
# systemd: systemd-analyze verifies the package's user unit.
if [[ "${1:-}" == "--test" ]]; then
    packages+=(libgtest-dev libgmock-dev xvfb xauth xdotool
               qemu-system-x86 busybox-static cpio kmod udev xz-utils util-linux
               clang clang-format libclang-rt-14-dev desktop-file-utils dpkg-dev man-db libxml2-utils
               metacity xfwm4 xfconf dbus-daemon dbus-bin x11-utils sway wtype grim jq passwd
               lintian devscripts appstream bash-completion git systemd
               python3 python3-dbus python3-gi libglib2.0-bin)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
# The end-to-end tests fetch a kernel package with apt-get download, which needs package lists.
need_lists=0
if [[ "${1:-}" == "--test" ]]; then
    policy=$(apt-cache policy linux-image-amd64 2>/dev/null || true)
    [[ $policy == *"Candidate: "[0-9]* ]] || need_lists=1
fi
[[ ${#missing[@]} -eq 0 && $need_lists -eq 0 ]] && exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "deps: need root or sudo to install: ${missing[*]:-package lists}" >&2; exit 1; }
    as_root=(sudo)
fi
"${as_root[@]}" apt-get update
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "deps: installing ${missing[*]}"
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
