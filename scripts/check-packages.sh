#!/bin/sh
# Proves the Debian packages on a fresh Debian 12 root: builds them
# (scripts/package.sh), makes a minimal Debian 12 with debootstrap, installs
# quennow-cli with apt and converts a file with it (and checks that no Qt
# came along), then installs quennow and opens its window under xvfb-run.
# Needs root and debootstrap; downloads about 150 MB. Not part of CI.
# The mirror is the first Debian one in apt's sources, or $DEBIAN_MIRROR.
set -eu
cd "$(dirname "$0")/.."

mirror=${DEBIAN_MIRROR:-$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
  awk '/^URIs:/ { print $2 } /^deb / { print ($2 ~ /^\[/ ? $3 : $2) }' | grep -E '/debian/?$' | head -1)}
[ -n "$mirror" ] || { echo "no Debian mirror in apt's sources; set DEBIAN_MIRROR" >&2; exit 1; }
command -v debootstrap >/dev/null || apt-get install -y --no-install-recommends debootstrap

step() { printf '\n== %s\n' "$*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

step "Building the packages"
scripts/package.sh

target=$(mktemp -d /tmp/quennow-root-XXXXXX)
# The chroot gets file systems of its own (never the host's /dev bound into
# it), and is removed only once nothing is mounted under it any more: a
# removal that crossed into a mount would delete the host's files.
cleanup() {
  for proc in /proc/[0-9]*; do  # what was started inside the chroot, by id
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$target" ] && kill "${proc#/proc/}" 2>/dev/null
  done
  sleep 1
  for mounted in "$target/dev/shm" "$target/dev/pts" "$target/proc"; do
    umount "$mounted" 2>/dev/null || true
  done
  if grep -q " $target/" /proc/mounts; then
    echo "still mounted under $target; not removing it:" >&2
    grep " $target/" /proc/mounts >&2
  else
    rm -rf --one-file-system "$target"
  fi
}
trap cleanup EXIT INT TERM

step "Making a minimal Debian 12 in $target from $mirror"
debootstrap --variant=minbase bookworm "$target" "$mirror" >"$target.log" 2>&1 ||
  { tail -20 "$target.log" >&2; fail debootstrap; }
rm -f "$target.log"
mount -t proc proc "$target/proc"
mkdir -p "$target/dev/pts" "$target/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$target/dev/pts"
mount -t tmpfs tmpfs "$target/dev/shm"
mkdir -p "$target/debs" "$target/work"
cp build/packages/*.deb "$target/debs/"
inside() {
  chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
inside apt-get update -q >/dev/null

step "apt install ./quennow-cli_*.deb"
inside sh -c 'apt-get install -y -q /debs/quennow-cli_*.deb' | tail -3
qt=$(inside dpkg-query -W -f='${Package}\n' | grep -i qt || true)
[ -z "$qt" ] || fail "quennow-cli brought Qt packages: $qt"
echo "no Qt package installed"

step "quennow-cli converts a GBK file to UTF-8"
printf '\326\320\316\304 old\n' >"$target/work/a.txt"
inside quennow-cli -f old -r new -e utf8 /work/a.txt
[ "$(cat "$target/work/a.txt")" = "中文 new" ] || fail "converted text: $(od -c "$target/work/a.txt")"
[ "$(od -An -tx1 "$target/work/a.txt.bak" | tr -d ' \n')" = "d6d0cec4206f6c640a" ] || fail "backup"
echo "a.txt now reads: $(cat "$target/work/a.txt"); a.txt.bak holds the GBK original"
# A code page that is not built into the program needs ICU, which the
# program opens only then: the package must have brought it.
step "quennow-cli converts a Shift_JIS file (code page 932, through ICU)"
printf '\223\372\226\173 old\n' >"$target/work/j.txt"   # 日本 in Shift_JIS
inside quennow-cli --codepage 932 -f old -r new -e utf8 /work/j.txt
[ "$(cat "$target/work/j.txt")" = "日本 new" ] || fail "converted Shift_JIS text: $(od -c "$target/work/j.txt")"
inside man -w quennow-cli >/dev/null 2>&1 || [ -f "$target/usr/share/man/man1/quennow-cli.1" ] || fail "man page"

step "apt install ./quennow_*.deb, and xvfb-run to open it"
inside sh -c 'apt-get install -y -q /debs/quennow_*.deb xvfb xauth x11-utils' | tail -3
for f in /usr/bin/quennow /usr/share/applications/quennow.desktop /usr/share/metainfo/com.quennow.Quennow.metainfo.xml \
  /usr/share/icons/hicolor/256x256/apps/quennow.png /usr/share/man/man1/quennow.1; do
  [ -f "$target$f" ] || fail "missing $f"
done
inside xvfb-run -a sh -c '
  LANG=zh_CN.UTF-8 quennow /work/a.txt 2>/work/window.err &
  pid=$!
  for i in $(seq 100); do
    id=$(xwininfo -root -tree | awk "/\"QuennowV1.0 \"/ { print \$1; exit }")
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "no window"; cat /work/window.err; exit 1; }
  echo "window $id: $(xwininfo -id "$id" | awk "/Width|Height/ { printf \"%s %s \", \$1, \$2 }")"
  xprop -id "$id" WM_NAME _MOTIF_WM_HINTS
  kill -0 "$pid" || exit 1
  kill "$pid"
' || fail "the window did not open"
echo
echo "Packages checked on a fresh Debian 12 root: quennow-cli converts, quennow opens its window."
