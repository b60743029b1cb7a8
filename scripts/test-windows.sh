#!/bin/sh
# The Windows stage: cross-builds Quennow.exe, quennow-cli.exe and the engine,
# CLI and window-rule tests with mingw-w64 (static, no Qt, no ICU), then runs
# them under Wine with the ANSI code page of simplified-Chinese Windows (936),
# and drives the window under Xvfb.
# Usage: scripts/test-windows.sh   (after scripts/setup-debian.sh)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=build/windows
started=$(date +%s)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DQUENNOW_WINDOW=OFF -DQUENNOW_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
# The program's icon, manifest and version information, read back from it.
for program in "$build/cli/quennow-cli.exe" "$build/win32/Quennow.exe"; do scripts/check-windows-resources.py "$program"; done

wine_build="$root/$build"
. scripts/wine-env.sh
# A fresh prefix each run.
rm -rf "$WINEPREFIX"
# Every Wine step has a time limit; the Wine server goes when the stage ends.
xvfb=""
trap 'timeout 30 wineserver -k >/dev/null 2>&1 || true; [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true' EXIT
wine() { limit=$1; shift; timeout "$limit" wine64 "$@"; }
wine 120 wineboot --init >/dev/null 2>&1

wine 600 "$build/tests/engine/quennow-engine-tests.exe" --gtest_brief=1
wine 120 "$build/tests/cli/quennow-cli-tests.exe" --gtest_brief=1
wine 120 "$build/tests/ui/quennow-ui-tests.exe" --gtest_brief=1

# The program itself, as a script on Windows calls it: Chinese arguments and
# names, a name outside GBK, its output redirected, its exit codes.
cli="$root/$build/cli/quennow-cli.exe"
work="$root/$build/cli-run"
rm -rf "$work" && mkdir -p "$work" && cd "$work"
fail() { echo "test-windows: $*" >&2; exit 1; }
printf '\276\311\271\253\313\276 \276\311\271\253\313\276\r\n' >旧.txt   # 旧公司 旧公司 in GBK
printf 'A\r\n' >"ก.txt"
wine 60 "$cli" -f 旧公司 -r 新公司 -e utf8 旧.txt ก.txt >out 2>err || fail "exit $? ($(cat err))"
printf 'OK\t旧.txt\nOK\tก.txt\n已转换替换完毕\n' >expected
cmp out expected || fail "stdout differs: $(od -c out | head -5)"
printf '新公司 新公司\r\n' | cmp - 旧.txt || fail "旧.txt was not converted"
printf '\276\311\271\253\313\276 \276\311\271\253\313\276\r\n' | cmp - 旧.txt.bak || fail "旧.txt.bak is not the original"
printf 'A\r\n' | cmp - ก.txt || fail "ก.txt changed"
[ ! -e ก.txt.bak ] || fail "ก.txt, with nothing to change, got a backup"
status=0
wine 60 "$cli" none.txt >out 2>err || status=$?
[ "$status" = 1 ] || fail "missing file: exit $status"
grep -q '^quennow-cli: Cannot open file "Z:\\.*\\none.txt"\. ' err || fail "missing file: $(cat err)"
# Output cut short by a closed pipe says why, as on Linux.
for i in $(seq 1 300); do printf 'a\r\n' >"many$i.txt"; done
wine 60 "$cli" -n 'many*.txt' 2>err | head -1 >/dev/null
grep -q '^quennow-cli: Cannot write standard output\. .' err || fail "closed pipe: $(cat err)"
rm -f many*.txt
status=0
wine 60 "$cli" -e nonsense a.txt >out 2>err || status=$?
[ "$status" = 2 ] || fail "usage error: exit $status"
status=0
wine 60 "$cli" -f "¥" a.txt >out 2>err || status=$?
[ "$status" = 2 ] || fail "best-fit character accepted: exit $status"
grep -q 'U+00A5' err || fail "best-fit refusal: $(cat err)"
cd "$root"

# The window, as a user drives it: started with a GBK file on its command
# line, "old" replaced by "new" and the export set to UTF-8 with the mouse and
# keyboard, then 开始转换 clicked. A Wine server started without a display
# never shows a window later, so the headless one goes first.
timeout 30 wineserver -k >/dev/null 2>&1 || true
rm -f "$build/xvfb.display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$build/xvfb.display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$build/xvfb.display" ] && break; sleep 0.2; done
[ -s "$build/xvfb.display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$build/xvfb.display")"
# Waits up to $1 seconds for a window whose whole name is $2; prints its id.
# The application window "Quennow" that carries the taskbar button is one
# pixel under Wine: never a box.
window() {
  for _ in $(seq $(( $1 * 5 ))); do
    for id in $(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null); do
      [ "$(xwininfo -id "$id" | awk '/Width:/ { print $2 }')" -gt 1 ] && { echo "$id"; return 0; }
    done
    sleep 0.2
  done
  return 1
}
# The window's own tests need the display too: they build real controls.
wine 120 "$build/tests/win32/quennow-win32-tests.exe" --gtest_brief=1
work="$root/$build/gui-run"
rm -rf "$work" && mkdir -p "$work" && cd "$work"
printf 'old \276\311\271\253\313\276\r\n' >旧.txt   # "old 旧公司" in GBK
wine 90 "$root/$build/win32/Quennow.exe" 旧.txt >/dev/null 2>&1 &
form=$(window 60 'QuennowV1.0 ') || fail "the window did not appear"
# No window manager gives it the keyboard: typed keys would wait until then.
for _ in $(seq 25); do timeout 5 xdotool windowfocus --sync "$form" 2>/dev/null && break; sleep 0.2; done
# Positions in the client area, which is the window X sees under Wine.
xdotool mousemove --window "$form" 130 15 click 1 && xdotool type --delay 30 old    # Edit1
xdotool mousemove --window "$form" 365 15 click 1 && xdotool type --delay 30 new    # Edit2
xdotool mousemove --window "$form" 127 282 click 1 && sleep 0.5 && xdotool key Down Down Return  # 全部导出UTF-8
xdotool mousemove --window "$form" 400 284 click 1                                   # 开始转换
notice=$(window 20 Quennow) || fail "no notice after 开始转换"
printf 'new 旧公司\r\n' | cmp - 旧.txt || fail "旧.txt was not converted: $(od -c 旧.txt | head -3)"
printf 'old \276\311\271\253\313\276\r\n' | cmp - 旧.txt.bak || fail "旧.txt.bak is not the original"
import -window root "$root/$build/windows-window.png"
# Synthetic keys reach a box owned by the window only now and then under
# Wine: its 确定, centred near its bottom edge, is clicked while it stays.
press_ok() {
  size=$(xwininfo -id "$1" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }') || return 0
  set -- "$1" $size
  [ $# = 3 ] && xdotool mousemove --window "$1" $(( $2 / 2 )) $(( $3 - 25 )) click 1 2>/dev/null || true
}
for _ in $(seq 40); do
  window 1 Quennow >/dev/null || break
  press_ok "$notice"
  # A click can land before the box takes input: Return too, then a pause.
  xdotool windowfocus "$notice" key Return 2>/dev/null || true
  sleep 0.3
done
window 1 Quennow >/dev/null && fail "the notice did not close"
cd "$root"
# That window stays open after its run; the next one must be the only one.
timeout 30 wineserver -k >/dev/null 2>&1 || true

# The Windows window through a run of several seconds: 48 GBK files of
# 16 MiB (enough for a run on every processor to be watched) converted to UTF-8, rows turning OK while it runs, then Esc and 是
# (the default) to stop; every file converted with its backup or untouched.
# Screenshots: long-run-during.png and long-run-stopped.png in the build.
work="$root/$build/long-run"
rm -rf "$work" && mkdir -p "$work" && cd "$work"
python3 - 00.txt <<'PY'
import sys
line = ("old " + "中文文本" * 30 + "\r\n").encode("gbk")
with open(sys.argv[1], "wb") as f:
    f.write(line * (16 * 1024 * 1024 // len(line)))
PY
files=48
for i in $(seq 1 $((files - 1))); do cp 00.txt "$(printf %02d "$i").txt"; done
cp 00.txt original
backups() { ls | grep -c '\.txt\.bak$' || true; }
wine 120 "$root/$build/win32/Quennow.exe" $(ls ??.txt) >/dev/null 2>&1 &
form=$(window 60 'QuennowV1.0 ') || fail "the window did not appear for the long run"
for _ in $(seq 25); do timeout 5 xdotool windowfocus --sync "$form" 2>/dev/null && break; sleep 0.2; done
xdotool mousemove --window "$form" 130 15 click 1 && xdotool type --delay 30 old
xdotool mousemove --window "$form" 365 15 click 1 && xdotool type --delay 30 new
xdotool mousemove --window "$form" 127 282 click 1 && sleep 0.5 && xdotool key Down Down Return
xdotool mousemove --window "$form" 400 284 click 1
for _ in $(seq 400); do [ "$(backups)" -ge 3 ] && break; sleep 0.05; done
[ "$(backups)" -ge 3 ] || fail "the long run converted no file"
import -window root "$root/$build/long-run-during.png"
[ "$(backups)" -lt "$files" ] || fail "the long run ended before it could be watched"
xdotool key Escape
question=$(window 20 '转换替换') || fail "Esc did not ask whether to stop"
sleep 0.5
xdotool key Return
notice=$(window 120 Quennow) || fail "no notice after the stop"
import -window root "$root/$build/long-run-stopped.png"
[ "$(backups)" -lt "$files" ] || fail "the stop left no file untouched"
python3 - "$files" <<'PY' || fail "after the stop a file is neither converted nor untouched"
import os, sys
original = open("original", "rb").read()
converted = original.decode("gbk").replace("old", "new").encode("utf-8")
for i in range(int(sys.argv[1])):
    path = "%02d.txt" % i
    if os.path.exists(path + ".bak"):
        assert open(path + ".bak", "rb").read() == original and open(path, "rb").read() == converted, path
    else:
        assert open(path, "rb").read() == original, path
assert not [n for n in os.listdir(".") if n.startswith(".quennow-")], "a staged file was left"
PY
echo "long run: $(backups) of $files files converted before the stop"
press_ok "$notice"
cd "$root"
rm -rf "$work"
# The window stays open after a run; the installer's check below waits for
# the prefix to fall quiet, so it goes now, with the display.
timeout 30 wineserver -k >/dev/null 2>&1 || true
kill "$xvfb" 2>/dev/null || true
xvfb=""
unset DISPLAY

# What users download, made from this build: the zip, and the installer,
# which is installed, run and uninstalled in this same fresh prefix.
scripts/dist-windows.sh "$build" "$build/dist" >/dev/null
QUENNOW_FRESH_WINEPREFIX="$WINEPREFIX" scripts/check-windows-dist.sh "$build"/dist/Quennow-*-setup.exe

echo "Windows stage passed in $(( $(date +%s) - started )) s ($(stat -c %s "$cli") bytes: $build/cli/quennow-cli.exe," \
  "$(stat -c %s "$build/win32/Quennow.exe") bytes: $build/win32/Quennow.exe; screenshots $build/windows-window.png," \
  "$build/long-run-during.png, $build/long-run-stopped.png)."
