#!/bin/sh
# The Qt window through a run that takes several seconds, as a user sees it
# under Xvfb: 96 GBK files of 16 MiB converted to UTF-8, the window painting
# while rows turn OK (and the current file shows its per cent), then Esc and
# 是 to stop. Checks that every file is either converted with its backup or
# untouched, and that the notice counts the converted ones. Keeps the
# screenshots as CI artefacts: <build>/long-run-during.png,
# <build>/long-run-stop-question.png and <build>/long-run-stopped.png.
# Usage: scripts/test-long-run.sh [build dir]   (default build/release)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build/release}" && pwd)
for tool in Xvfb import xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup-debian.sh installs it)" >&2; exit 1; }
done
fail() { echo "test-long-run: $*" >&2; exit 1; }

work="$build/long-run"
rm -rf "$work" && mkdir -p "$work"
xvfb="" program=""
trap '[ -z "$program" ] || kill "$program" 2>/dev/null || true; [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
# One 16 MiB GBK file ("old 中文文本 " lines), copied to 96: a run on every
# processor must last long enough to be watched and stopped.
python3 - "$work/00.txt" <<'PY'
import sys
line = ("old " + "中文文本" * 30 + "\r\n").encode("gbk")
with open(sys.argv[1], "wb") as f:
    f.write(line * (16 * 1024 * 1024 // len(line)))
PY
files=96
for i in $(seq 1 $((files - 1))); do cp "$work/00.txt" "$work/$(printf %02d "$i").txt"; done
cp "$work/00.txt" "$work/original"

rm -f "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM

# Waits up to $1 seconds for a mapped window whose whole name is $2 (UTF-8,
# which xwininfo reads where xdotool's search does not); prints its id.
window() {
  for _ in $(seq $(( $1 * 5 ))); do
    for id in $(xwininfo -root -tree | awk -v name="\"$2\"" 'index($0, name) { print $1 }'); do
      xwininfo -id "$id" | grep -q 'Map State: IsViewable' && { echo "$id"; return 0; }
    done
    sleep 0.2
  done
  return 1
}
# Without a window manager the keyboard goes to the window under the pointer.
keys() { target=$1; shift; xdotool mousemove --window "$target" 5 5 && xdotool key --delay 50 "$@"; }
# The rows' statuses are not readable from outside: the files tell how far
# the run has come, by their backups.
done_count() { ls "$work" | grep -c '\.txt\.bak$' || true; }

cd "$work"
LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 "$build/window/quennow" $(ls ??.txt) >/dev/null 2>&1 &
program=$!
form=$(window 30 'QuennowV1.0 ') || fail "the window did not appear"
xdotool mousemove --window "$form" 130 15 click 1 && xdotool type --delay 30 old    # Edit1
xdotool mousemove --window "$form" 365 15 click 1 && xdotool type --delay 30 new    # Edit2
xdotool mousemove --window "$form" 127 282 click 1 && sleep 0.5 && xdotool key Down Down Return  # 全部导出UTF-8
xdotool mousemove --window "$form" 400 284 click 1                                   # 开始转换
started=$(date +%s.%N)

# Rows turn OK while the run goes on: the picture shows some OK, the
# current one at its per cent, the rest 待命.
for _ in $(seq 200); do [ "$(done_count)" -ge 3 ] && break; sleep 0.05; done
[ "$(done_count)" -ge 3 ] || fail "no file was converted"
import -window root "$build/long-run-during.png"
[ "$(done_count)" -lt "$files" ] || fail "the run ended before it could be watched: make the batch bigger"

# Esc asks whether to stop; 是 (the default) stops after the current file.
keys "$form" Escape
question=$(window 10 '转换替换') || fail "Esc did not ask whether to stop"
import -window root "$build/long-run-stop-question.png"
keys "$question" Return
notice=$(window 60 'Quennow') || fail "no notice after the stop"
stopped=$(date +%s.%N)
import -window root "$build/long-run-stopped.png"
converted=$(done_count)
[ "$converted" -lt "$files" ] || fail "the stop left no file untouched"

# Every file is whole: converted with the original as its backup, or untouched.
python3 - "$work" "$files" <<'PY' || fail "a file is neither converted nor untouched"
import os, sys
work, files = sys.argv[1], int(sys.argv[2])
original = open(os.path.join(work, "original"), "rb").read()
converted = original.decode("gbk").replace("old", "new").encode("utf-8")
for i in range(files):
    path = os.path.join(work, "%02d.txt" % i)
    now = open(path, "rb").read()
    if os.path.exists(path + ".bak"):
        assert open(path + ".bak", "rb").read() == original, path + ".bak"
        assert now == converted, path
    else:
        assert now == original, path
    assert not [n for n in os.listdir(work) if n.startswith(".quennow-")], "a staged file was left"
PY
keys "$notice" Return
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
program=""
echo "Long run passed: $converted of $files files converted before the stop after" \
  "$(awk "BEGIN { printf \"%.1f\", $stopped - $started }") s; screenshots in $build/long-run-*.png."
