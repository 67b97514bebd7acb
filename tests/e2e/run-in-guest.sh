#!/bin/bash
# Boots a throw-away QEMU guest on a Debian kernel, runs one command in it (chrooted into this
# machine's root, shared read-only) and exits with that command's exit status.
#
# Usage: run-in-guest.sh [--timeout SECONDS] [--keep DIR] [--writable-root] -- command [args...]
#   --timeout        whole-guest limit, boot included (default 300)
#   --keep           copy the results share (console log, scenario logs) to DIR afterwards
#   --writable-root  lay a tmpfs over the whole shared root, so the command may change any
#                    file (install a package, say); the changes go with the guest
#
# The kernel and the initramfs are prepared on first use in $KORVANEL_E2E_CACHE
# (default ~/.cache/korvanel-e2e). Failures of the harness itself exit with 125, so they
# never pass for a test's own result.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${KORVANEL_E2E_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvanel-e2e}
timeout_s=300
keep=""
writable_root=""
qboot=/usr/share/qemu/qboot.rom
# The leaves we need; their dependencies come from the kernel's own modules.dep.
wanted_modules="virtio_pci 9pnet_virtio 9p uhid hid-generic overlay"

die() {
    echo "run-in-guest: $*" >&2
    exit 125
}
note() { echo "run-in-guest: $*" >&2; }

while [ $# -gt 0 ]; do
    case $1 in
    --timeout) timeout_s=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --writable-root) writable_root=" korvanel.writable_root"; shift ;;
    --) shift; break ;;
    *) die "unknown option $1 (usage: run-in-guest.sh [--timeout S] [--keep DIR] [--writable-root] -- cmd...)" ;;
    esac
done
[ $# -gt 0 ] || die "no command given"

command -v qemu-system-x86_64 >/dev/null || die "qemu-system-x86_64 not found (install qemu-system-x86)"
[ -r "$qboot" ] || die "$qboot not found (install qemu-system-x86)"
for tool in apt-get apt-cache dpkg depmod cpio xz flock; do
    command -v $tool >/dev/null || die "$tool not found"
done
# The initramfs has no libraries: its busybox must be the static one.
[ -x /bin/busybox ] && ! ldd /bin/busybox >/dev/null 2>&1 ||
    die "/bin/busybox missing or not static (install busybox-static)"

# The kernel image package that linux-image-amd64 points at, e.g. linux-image-6.1.0-58-amd64.
kernel_package() {
    apt-cache depends linux-image-amd64 2>/dev/null |
        sed -n 's/^ *Depends: \(linux-image-[0-9].*-amd64\)$/\1/p' | head -n1
}

# bzImage -> the uncompressed ELF vmlinux that QEMU boots directly (PVH). The header says
# where the compressed payload starts and how long it is; the build appends the
# uncompressed size as 4 little-endian bytes, which we use to check the result.
extract_vmlinux() {
    local image=$1 out=$2
    local setup_sects offset length start magic
    setup_sects=$(od -An -tu1 -j $((0x1f1)) -N1 "$image" | tr -d ' ')
    offset=$(od -An -tu4 -j $((0x248)) -N4 "$image" | tr -d ' ')
    length=$(od -An -tu4 -j $((0x24c)) -N4 "$image" | tr -d ' ')
    start=$(((setup_sects + 1) * 512 + offset))
    magic=$(od -An -tx1 -j "$start" -N4 "$image" | tr -d ' ')
    local unpack
    case $magic in
    fd377a58) unpack="xz -dc" ;;
    1f8b*) unpack="gzip -dc" ;;
    28b52ffd) unpack="zstd -dc" ;;
    *) die "$image: unknown compressed payload (magic $magic)" ;;
    esac
    dd if="$image" iflag=skip_bytes,count_bytes skip="$start" count=$((length - 4)) bs=1M \
        status=none | $unpack >"$out.part" || die "$image: cannot decompress the payload with $unpack"
    local want got
    want=$(od -An -tu4 -j $((start + length - 4)) -N4 "$image" | tr -d ' ')
    got=$(stat -c %s "$out.part")
    [ "$want" = "$got" ] || die "$image: vmlinux is $got bytes, the image says $want"
    mv "$out.part" "$out"
}

# Module names in load order: every dependency before the module that needs it.
module_order() {
    local root=$1 kver=$2
    depmod -b "$root" "$kver" || die "depmod failed on $root"
    awk -v wanted="$wanted_modules" '
        function base(path) { sub(/.*\//, "", path); sub(/\.ko$/, "", path); return path }
        function visit(m,   n, parts, i) {
            if (m in done) return
            done[m] = 1
            n = split(deps[m], parts, " ")
            for (i = n; i >= 1; i--) visit(parts[i])
            print m
        }
        { sub(/:$/, "", $1); m = base($1); d = ""
          for (i = 2; i <= NF; i++) d = d " " base($i)
          deps[m] = d }
        END { n = split(wanted, w, " "); for (i = 1; i <= n; i++) {
                  if (!(w[i] in deps)) { print "missing:" w[i]; exit 1 }
                  visit(w[i]) } }
    ' "$root/lib/modules/$kver/modules.dep"
}

prepare_kernel() {
    local package=$1
    local dir=$cache/$package
    # The marker holds the module list it was made for: a new list prepares again.
    [ "$(cat "$dir/ready" 2>/dev/null)" = "$wanted_modules" ] && return 0
    note "preparing $package in $dir (first use)"
    rm -rf "$dir" && mkdir -p "$dir/unpacked" "$dir/modules"
    (cd "$dir" && apt-get download "$package" >&2) ||
        die "cannot fetch $package with apt-get download (network or apt lists missing?)"
    dpkg -x "$dir"/"$package"_*.deb "$dir/unpacked" || die "dpkg -x failed for $package"
    local kver=${package#linux-image-}
    extract_vmlinux "$dir/unpacked/boot/vmlinuz-$kver" "$dir/vmlinux"
    module_order "$dir/unpacked" "$kver" >"$dir/modules/order" ||
        die "module dependencies: $(tail -n1 "$dir/modules/order")"
    local m
    for m in $(cat "$dir/modules/order"); do
        find "$dir/unpacked/lib/modules/$kver" -name "$m.ko" -exec cp {} "$dir/modules/" \;
        [ -f "$dir/modules/$m.ko" ] || die "module $m.ko not in $package"
    done
    # Only the kernel and a dozen modules are needed; the rest is 400 MB.
    rm -rf "$dir/unpacked" "$dir"/*.deb
    echo "$wanted_modules" >"$dir/ready"
}

# The initramfs depends on the kernel's modules and on our init; its name carries both.
prepare_initramfs() {
    local package=$1 sum out staging
    sum=$(cat "$here/guest/init" "$cache/$package/modules/order" /bin/busybox | sha256sum | cut -c1-16)
    out=$cache/initramfs-$package-$sum.cpio
    if [ ! -f "$out" ]; then
        rm -f "$cache"/initramfs-*.cpio # made for an older init or kernel
        staging=$(mktemp -d)
        mkdir -p "$staging"/{bin,proc,sys,dev,modules}
        cp /bin/busybox "$staging/bin/busybox"
        cp "$here/guest/init" "$staging/init"
        cp "$cache/$package"/modules/* "$staging/modules/"
        (cd "$staging" && find . | cpio -o -H newc --quiet >"$out.part") || die "cpio failed"
        rm -rf "$staging"
        mv "$out.part" "$out"
    fi
    echo "$out"
}

mkdir -p "$cache"
package=$(kernel_package)
[ -n "$package" ] || die "apt-cache does not know linux-image-amd64 (run apt-get update)"
exec 9>"$cache/lock"
flock 9
prepare_kernel "$package"
initramfs=$(prepare_initramfs "$package")
flock -u 9

results=$(mktemp -d)
cleanup() {
    if [ -n "$keep" ]; then
        mkdir -p "$keep" && cp -a "$results"/. "$keep"/
    fi
    rm -rf "$results"
}
trap cleanup EXIT

{
    printf 'exec /bin/bash %q %q' "$here/guest/session.sh" "$PWD"
    printf ' %q' "$@"
    printf '\n'
} >"$results/session"

note "booting $package (timeout ${timeout_s}s): $*"
set +e
timeout -k 5 "$timeout_s" qemu-system-x86_64 \
    -accel tcg -cpu max -smp 2 -m 1024 \
    -nodefaults -no-user-config -display none -no-reboot \
    -serial stdio -monitor none \
    -bios "$qboot" -kernel "$cache/$package/vmlinux" -initrd "$initramfs" \
    -append "console=ttyS0 quiet panic=-1 rdinit=/init$writable_root" \
    -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
    -virtfs "local,path=$results,mount_tag=results,security_model=none" \
    </dev/null | tee "$results/console.log"
qemu_status=${PIPESTATUS[0]}
set -e

if [ "$qemu_status" = 124 ] || [ "$qemu_status" = 137 ]; then
    last=$(grep -a 'e2e-step:' "$results/console.log" | tail -n1)
    die "guest timed out after ${timeout_s}s; last step: ${last:-none (no boot?)}"
fi
[ "$qemu_status" = 0 ] || die "qemu-system-x86_64 failed with status $qemu_status"
[ -s "$results/status" ] || die "the guest ended without an exit status (see the console log above)"
exit "$(cat "$results/status")"
