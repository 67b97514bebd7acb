#!/bin/bash
# Runs in the guest, chrooted into the host's root: gives the command what a desktop session
# would have (a running udevd, a writable home and runtime folder), runs it in the caller's
# folder and returns its exit status.
# Usage: session.sh <folder> <command> [args...]
set -u

step() { echo "e2e-step: session: $*"; }

folder=$1
shift

export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/tmp/home LANG=C.UTF-8 XDG_RUNTIME_DIR=/run/user/0
# Scenarios leave what a failing run needs to explain itself here; it survives the guest.
export E2E_OUT=/run/e2e
mkdir -p "$HOME"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

step "starting udevd"
/lib/systemd/systemd-udevd --daemon || exit 125
if ! udevadm control --ping --timeout=20; then
    step "udevd does not answer"
    exit 125
fi

cd "$folder" 2>/dev/null || cd /
step "running $*"
"$@"
