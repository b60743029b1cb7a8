#!/bin/sh
# Builds dist/: the portable zip of the Windows program (quennow-cli.exe and
# a short 说明.txt), as small Chinese tools are usually handed out.
# Usage: scripts/dist-windows.sh   (after scripts/setup-debian.sh)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=build/windows-dist
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DQUENNOW_WINDOW=OFF -DQUENNOW_TESTS=OFF -DQUENNOW_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

version=$(sed -n 's/^project(Quennow VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=Quennow-$version-windows-x64
stage="$build/$name"
rm -rf "$stage" && mkdir -p "$stage" dist
cp "$build/cli/quennow-cli.exe" "$stage/"
# UTF-8 with a byte-order mark and CRLF line ends: Notepad reads it right on
# any Windows, whatever its code page.
{ printf '\357\273\277'; sed 's/$/\r/' packaging/windows/说明.txt; } >"$stage/说明.txt"
# Names stored as UTF-8 with the zip format's UTF-8 flag set (Python's
# zipfile sets it for every name that is not ASCII; Debian's zip does not).
rm -f "dist/$name.zip"
(cd "$build" && python3 - "$root/dist/$name.zip" "$name" <<'PY'
import os, sys, zipfile
target, folder = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for name in sorted(os.listdir(folder)):
        z.write(os.path.join(folder, name), folder + "/" + name)
PY
)
echo "dist/$name.zip: $(stat -c %s "dist/$name.zip") bytes (quennow-cli.exe $(stat -c %s "$stage/quennow-cli.exe") bytes)"
