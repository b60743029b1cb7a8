#!/bin/sh
# Installs what a fresh Debian 12 machine lacks for Quennow:
#   scripts/setup-debian.sh run   what building and running the programs need
#   scripts/setup-debian.sh       that and everything the tests, benchmarks,
#                                 fuzzers, packages and the Windows build need
# Asks dpkg first and touches apt only when a package is missing, so that a
# second run costs a fraction of a second.
set -eu
run_packages="build-essential cmake ninja-build ccache pkg-config
  libicu-dev qt6-base-dev libqt6network6 qt6-translations-l10n libxcb1-dev
  fonts-wqy-microhei ca-certificates xvfb xauth"
test_packages="clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  x11-utils xdotool imagemagick fonts-noto-cjk fonts-wine
  appstream desktop-file-utils man-db
  util-linux locales libc-l10n git
  g++-mingw-w64-x86-64-posix googletest wine64 python3 nsis
  manpages-zh fortunes-zh gettext libpython3.11-testsuite golang-golang-x-text-dev python3-jieba"
case ${1:-all} in
  run) packages=$run_packages ;;
  all) packages="$run_packages $test_packages" ;;
  *) echo "usage: scripts/setup-debian.sh [run|all]" >&2; exit 2 ;;
esac
# One dpkg-query for all of them; awk names those not installed.
# shellcheck disable=SC2086 # one word per package
missing=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' $packages 2>/dev/null |
  awk -v wanted="$packages" '$1 == "ii" { have[$2] = 1 }
    END { n = split(wanted, w); for (i = 1; i <= n; i++) if (!(w[i] in have)) printf " %s", w[i] }')
[ -z "$missing" ] && exit 0
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
echo "Installing:$missing" >&2
$SUDO apt-get update
# shellcheck disable=SC2086 # one word per package
$SUDO apt-get install -y --no-install-recommends $missing
