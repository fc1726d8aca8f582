#!/usr/bin/env bash
# Runs the check command in a fresh Debian 12 root, as a new user with a minimal install and git
# would: fresh-check.sh [COMMIT]   (default HEAD of the repository this script is in)
# The pristine root (minbase + git) is kept as $FRESH_DIR/base.tar and made once; every run starts
# from a new copy of it, clones the commit, runs .ci/run pinned to $FRESH_CPUS and reports the time.
# Needs root (debootstrap, chroot, mount). The shared folder $FRESH_SHARED is mounted read-only beside
# the clone. FRESH_KEEP=1 leaves the used root in place for a look afterwards.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
commit=$(git -C "$repo" rev-parse --verify "${1:-HEAD}^{commit}")
# A worktree's objects live in the main repository's git folder: clone from there.
gitdir=$(cd "$repo" && cd "$(git rev-parse --git-common-dir)" && pwd)
fresh=${FRESH_DIR:-/work/fresh}
cpus=${FRESH_CPUS:-12-15}
shared=${FRESH_SHARED:-/work/shared}
mirror=${FRESH_MIRROR:-http://deb.debian.org/debian}
base="$fresh/base.tar"
root="$fresh/root"
log="$fresh/check-${commit:0:12}.log"

[ "$(id -u)" -eq 0 ] || { echo "fresh-check: must run as root (chroot and mount)"; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap

mounted=()
unmount_all() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -R "${mounted[i]}" 2>/dev/null || umount -lR "${mounted[i]}" || true
    done
    mounted=()
}
trap unmount_all EXIT

# bind_into SOURCE TARGET [ro]: a private recursive bind, so unmounting never reaches the host's
# own mounts below it.
bind_into() {
    mkdir -p "$2"
    mount --rbind "$1" "$2"
    mount --make-rslave "$2"
    mounted+=("$2")
    if [ "${3:-}" = ro ]; then
        mount -o remount,bind,ro "$2"
    fi
}

# Removes the used root, but never while anything is still mounted below it.
remove_root() {
    if grep -q " $root/" /proc/mounts; then
        echo "fresh-check: $root still has mounts below it; unmount them first"
        exit 2
    fi
    rm -rf --one-file-system "$root"
}

make_base() {
    local stage="$fresh/stage"
    echo "fresh-check: making $base"
    rm -rf "$stage"
    debootstrap --variant=minbase bookworm "$stage" "$mirror"
    chroot "$stage" bash -c 'export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends git ca-certificates
        apt-get clean'
    tar --numeric-owner -cpf "$base.part" -C "$stage" .
    mv "$base.part" "$base"
    rm -rf "$stage"
}

began=$(date +%s)
mkdir -p "$fresh"
[ -f "$base" ] || make_base
remove_root
mkdir -p "$root"
tar --numeric-owner -xpf "$base" -C "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"

mount -t proc proc "$root/proc"
mounted+=("$root/proc")
bind_into /dev "$root/dev"
bind_into /sys "$root/sys"
if [ -d "$shared" ]; then
    bind_into "$shared" "$root/src/shared" ro
fi
bind_into "$gitdir" "$root/origin" ro
chroot "$root" git clone -q /origin /src/moltrix
chroot "$root" git -C /src/moltrix checkout -q "$commit"

echo "fresh-check: ${commit:0:12} on cores $cpus, log in $log"
start=$(date +%s)
status=0
taskset -c "$cpus" chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 CI=true TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c 'cd /src/moltrix && bash .ci/run' >"$log" 2>&1 || status=$?
elapsed=$(($(date +%s) - start))
unmount_all
if [ "${FRESH_KEEP:-0}" != 1 ]; then
    remove_root
fi

if [ $status -ne 0 ]; then
    tail -n 40 "$log"
fi
printf 'fresh-check: %s %s: the check took %dm%02ds on cores %s (%ds with the root and the clone); log %s\n' \
    "${commit:0:12}" "$([ $status -eq 0 ] && echo PASSED || echo "FAILED (exit $status)")" \
    $((elapsed / 60)) $((elapsed % 60)) "$cpus" $(($(date +%s) - began)) "$log"
exit $status
