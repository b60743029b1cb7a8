#!/bin/sh
# Where a small file's time goes, seam call by seam call: makes FILES GBK
# files of 4 KiB (in folders of 100, each holding 旧公司), runs
# quennow-seam-profile -R over them with 旧公司 replaced by 新公司, and
# prints its table. Each run works on fresh files in a folder of its own,
# removed afterwards.
#
#   bench/seam/seam-profile.sh linux   [FILES] [quennow-cli options...]
#   bench/seam/seam-profile.sh windows [FILES] [quennow-cli options...]
#
# linux takes build/release, windows build/windows under Wine (the
# environment of scripts/test-windows.sh: code page 936, a prefix of its
# own in the build, made on the first run). QUENNOW_SEAM_PROFILE names
# another build of the profile to run (an earlier one, to compare).
set -eu
cd "$(dirname "$0")/../.."
root=$(pwd)
platform=${1:?linux or windows}
shift
files=2000
if [ $# -gt 0 ]; then files=$1; shift; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quennow-seam-profile.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 - "$work/files" "$files" <<'PY'
import os, sys
top, count = sys.argv[1], int(sys.argv[2])
line = "旧公司的文件，第一行文字。\r\n".encode("gbk")
text = (line * (4096 // len(line) + 1))[:4096]
while True:  # cut on a character boundary
    try:
        text.decode("gbk")
        break
    except UnicodeDecodeError:
        text = text[:-1]
for i in range(count):
    folder = os.path.join(top, "%02d" % (i // 100))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "%04d.txt" % i), "wb") as f:
        f.write(text)
PY

case $platform in
linux)
  profile=${QUENNOW_SEAM_PROFILE:-$root/build/release/bench/seam/quennow-seam-profile}
  (cd "$work" && "$profile" "$@" -f 旧公司 -r 新公司 -R files >/dev/null)
  ;;
windows)
  build="$root/build/windows"
  profile=${QUENNOW_SEAM_PROFILE:-$build/bench/seam/quennow-seam-profile.exe}
  wine_build="$build" wine_prefix="$build/wineprefix-profile"
  . "$root/scripts/wine-env.sh"
  [ -d "$WINEPREFIX" ] || timeout 120 wine64 wineboot --init >/dev/null 2>&1
  # The Wine server started beforehand, so that its start is not counted.
  timeout 60 wine64 cmd /c exit >/dev/null 2>&1 || true
  (cd "$work" && timeout 600 wine64 "$profile" "$@" -f 旧公司 -r 新公司 -R files >/dev/null)
  ;;
*)
  echo "seam-profile: linux or windows, not $platform" >&2
  exit 2
  ;;
esac
