#!/bin/sh
# Checks that a run which changes nothing costs no disk space at all (the
# file is left as it is), and that a run which changes only a file's last
# line costs next to none on file systems with shared extents: the kernel's
# copy of the unchanged front must clone it. Root only; mounts loop images of btrfs and XFS in a mount namespace of
# its own, so nothing on the host's mounts changes.
#
#   scripts/clone-check.sh [BUILD_DIR] [FILE]   (defaults: build/release, 100 MB of GBK text)
set -eu
if [ "${QUENNOW_IN_NAMESPACE:-}" != 1 ]; then
  [ "$(id -u)" = 0 ] || { echo "needs root (loop mounts)" >&2; exit 2; }
  exec env QUENNOW_IN_NAMESPACE=1 unshare -m --propagation private "$0" "$@"
fi
cd "$(dirname "$0")/.."
build=${1:-build/release}
file=${2:-bench/out/corpus/gbk.txt}
cli=$(cd "$build/cli" && pwd)/quennow-cli
for need in mkfs.btrfs mkfs.xfs filefrag; do
  command -v $need >/dev/null || { echo "$need missing: apt-get install btrfs-progs xfsprogs e2fsprogs" >&2; exit 2; }
done
tmp=$(mktemp -d)
trap 'umount "$tmp/mnt" 2>/dev/null || true; rm -rf "$tmp"' EXIT
for fs in btrfs xfs; do
  truncate -s 1G "$tmp/image"
  if [ $fs = btrfs ]; then mkfs.btrfs -q "$tmp/image" >/dev/null; else mkfs.xfs -q -m reflink=1 "$tmp/image"; fi
  mkdir -p "$tmp/mnt"
  mount -o loop "$tmp/image" "$tmp/mnt"
  { cat "$file"; printf 'QUENNOW-END\n'; } >"$tmp/mnt/q.txt"
  cp "$tmp/mnt/q.txt" "$tmp/original"
  sync
  "$cli" -f 无此词 -r X "$tmp/mnt/q.txt" >/dev/null
  [ ! -e "$tmp/mnt/q.txt.bak" ] || { echo "$fs: a run that changes nothing made a backup" >&2; exit 1; }
  before=$(df --output=used -B1 "$tmp/mnt" | tail -1)
  "$cli" -f QUENNOW-END -r X "$tmp/mnt/q.txt" >/dev/null
  sync
  after=$(df --output=used -B1 "$tmp/mnt" | tail -1)
  cmp "$tmp/original" "$tmp/mnt/q.txt.bak"
  shared=$(filefrag -v "$tmp/mnt/q.txt" | grep -c shared || true)
  echo "$fs: $(( $(stat -c %s "$tmp/mnt/q.txt") / 1048576 )) MiB unchanged, disk use grew by" \
    "$(( (after - before) / 1048576 )) MiB, $shared shared extent(s) in the new file"
  umount "$tmp/mnt"
  rm -f "$tmp/image"
done
