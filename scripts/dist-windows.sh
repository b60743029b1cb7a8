#!/bin/sh
# Builds dist/: the portable zip of the Windows programs (Quennow.exe when the
# build makes it, quennow-cli.exe and a short 说明.txt), as small Chinese tools
# are usually handed out, and beside it an NSIS installer of the same files.
# Usage: scripts/dist-windows.sh [BUILD OUT]   (after scripts/setup-debian.sh)
#   no arguments: a release build of its own in build/windows-dist, into dist/;
#   BUILD OUT: packs what the release build in BUILD already made, into OUT
#   (the Windows test stage packs its own build this way).
# QUENNOW_DIST_WINDOW: "auto" (default) takes Quennow.exe when the build made
# it; "yes" fails unless it did; "no" leaves it out.
set -eu
cd "$(dirname "$0")/.."
with_window=${QUENNOW_DIST_WINDOW:-auto}
case $with_window in auto | yes | no) ;; *)
  echo "dist-windows: QUENNOW_DIST_WINDOW is \"$with_window\", not auto, yes or no" >&2; exit 2 ;;
esac
started=$(date +%s)
if [ $# = 2 ]; then
  build=$1 out=$2
  [ -f "$build/cli/quennow-cli.exe" ] || { echo "dist-windows: no quennow-cli.exe in $build" >&2; exit 1; }
elif [ $# = 0 ]; then
  build=build/windows-dist out=dist
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DQUENNOW_WINDOW=OFF -DQUENNOW_TESTS=OFF -DQUENNOW_BENCH=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)"
else
  echo "usage: scripts/dist-windows.sh [BUILD OUT]" >&2; exit 2
fi
build=$(realpath "$build")

version=$(sed -n 's/^project(Quennow VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=Quennow-$version-windows-x64
stage="$build/$name"
rm -rf "$stage" && mkdir -p "$stage" "$out"
out=$(realpath "$out")

# The window program, wherever its folder of the build put it: the build's
# own list of what it links, so an old Quennow.exe left in the folder by an
# earlier build is never taken.
window=""
if [ "$with_window" != no ]; then
  window=$(ninja -C "$build" -t targets all |
    sed -n 's|^\(\(.*/\)\{0,1\}Quennow\.exe\): CXX_EXECUTABLE_LINKER.*|\1|p' | head -n 1)
  [ -n "$window" ] && window="$build/$window"
  if [ -z "$window" ] && [ "$with_window" = yes ]; then
    echo "dist-windows: QUENNOW_DIST_WINDOW=yes, but the build made no Quennow.exe" >&2
    exit 1
  fi
fi
[ -n "$window" ] && cp "$window" "$stage/Quennow.exe"
cp "$build/cli/quennow-cli.exe" "$stage/"
# UTF-8 with a byte-order mark and CRLF line ends: Notepad reads it right on
# any Windows, whatever its code page.
{ printf '\357\273\277'; sed 's/$/\r/' packaging/windows/说明.txt; } >"$stage/说明.txt"
for program in "$stage"/*.exe; do
  scripts/check-windows-resources.py "$program" "$version" >/dev/null
done

# Names stored as UTF-8 with the zip format's UTF-8 flag set (Python's
# zipfile sets it for every name that is not ASCII; Debian's zip does not).
rm -f "$out/$name.zip"
(cd "$build" && python3 - "$out/$name.zip" "$name" <<'PY'
import os, sys, zipfile
target, folder = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for name in sorted(os.listdir(folder)):
        z.write(os.path.join(folder, name), folder + "/" + name)
PY
)

# The installer: the same files; -WX makes any warning of makensis an error.
setup="$out/$name-setup.exe"
size_kb=$(( ($(cat "$stage"/* | wc -c) + 1023) / 1024 ))
rm -f "$setup"
makensis -V2 -WX -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" \
  -DOUTFILE="$setup" -DWITH_WINDOW="$([ -n "$window" ] && echo 1 || echo 0)" \
  -DSIZE_KB="$size_kb" packaging/windows/quennow.nsi

for program in "$stage"/*.exe; do
  echo "$(basename "$program"): $(stat -c %s "$program") bytes"
done
for file in "$out/$name.zip" "$setup"; do
  echo "$(realpath --relative-to=. "$file"): $(stat -c %s "$file") bytes"
done
echo "$(realpath --relative-to=. "$out")/ built in $(( $(date +%s) - started )) s$([ -z "$window" ] && echo ' (no Quennow.exe in this build)')."
