#!/bin/sh
# Builds the Debian packages quennow-cli and quennow from a build tree
# (default build/release) into build/packages: scripts/package.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
dir=${1:-build/release}
scripts/setup-debian.sh
[ -f "$dir/build.ninja" ] || scripts/build.sh "$dir"
cmake --build "$dir"
mkdir -p build/packages
rm -f build/packages/*.deb
(cd "$dir" && cpack -G DEB -B "$root/build/packages" >/dev/null)
rm -rf build/packages/_CPack_Packages
ls build/packages/*.deb
