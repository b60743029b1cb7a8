#!/bin/sh
# Proves the installer under Wine with the ANSI code page of simplified-Chinese
# Windows (936), twice. First silently (/S): the files, the shortcuts (Start
# menu and 发送到), the folder on the system PATH and the uninstall entry in
# place; the installed quennow-cli.exe converting a GBK file; the 发送到
# shortcut starting Quennow.exe with a file, which the window then converts;
# the Start-menu shortcut opening the window; then a silent uninstall that
# removes all of it and nothing else. Then as a user clicks through it, on a
# display (Xvfb): the wizard's pages taken with Enter, its last page starting
# Quennow.exe, the same checks, and the uninstaller's pages the same way.
# Usage: scripts/check-windows-dist.sh [SETUP.exe]
#   default: dist/'s installer (scripts/dist-windows.sh builds it).
# The files expected are those of the zip beside the installer. A fresh Wine
# prefix is made in build/windows-dist-check, never the user's own; the
# Windows test stage hands over the one it has just made instead, named in
# QUENNOW_FRESH_WINEPREFIX.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
started=$(date +%s)
fail() {
  # What the display showed, for the one who reads the failure.
  if [ -n "${DISPLAY:-}" ]; then
    import -window root "$root/build/windows-dist-check/failed.png" 2>/dev/null || true
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      echo "check-windows-dist: window on the display: [$(xdotool getwindowname "$id")]" >&2
    done
  fi
  echo "check-windows-dist: $*" >&2
  exit 1
}
version=$(sed -n 's/^project(Quennow VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=${1:-dist/Quennow-$version-windows-x64-setup.exe}
[ -f "$setup" ] || fail "no $setup: scripts/dist-windows.sh builds it"
setup=$(realpath "$setup")
zip=${setup%-setup.exe}.zip
[ -f "$zip" ] || fail "no $zip beside the installer"
expected=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(n.split("/", 1)[1] for n in zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip")
# What Windows' list of programs shows as the size: the files in KiB, rounded up.
size_kb=$(python3 -c 'import sys, zipfile; print(hex(-(-sum(i.file_size for i in zipfile.ZipFile(sys.argv[1]).infolist()) // 1024)))' "$zip")

work="$root/build/windows-dist-check"
rm -rf "$work/run" && mkdir -p "$work/run"
wine_build="$work" wine_prefix="${QUENNOW_FRESH_WINEPREFIX:-}"
. "$root/scripts/wine-env.sh"
if [ -z "$wine_prefix" ]; then
  rm -rf "$WINEPREFIX"
  fresh=yes
fi
# A Wine server started without a display never shows a window later: the
# display comes first.
rm -f "$work/xvfb.display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/xvfb.display" 2>/dev/null &
xvfb=$!
trap 'timeout 30 wineserver -k >/dev/null 2>&1 || true; kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$work/xvfb.display" ] && break; sleep 0.2; done
[ -s "$work/xvfb.display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/xvfb.display")"
timeout 30 wineserver -k >/dev/null 2>&1 || true
wine() { limit=$1; shift; timeout "$limit" wine64 "$@"; }
# The installer and the uninstaller hand work to processes of their own (the
# uninstaller runs from a copy in %TEMP%): wait until the prefix is idle.
settle() { timeout "$1" wineserver -w || fail "Wine did not settle within $1 s"; }
[ -n "${fresh:-}" ] && wine 120 wineboot --init >/dev/null 2>&1

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quennow'
folder="$WINEPREFIX/drive_c/Program Files/Quennow"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quennow.lnk"
[ ! -e "$folder" ] || fail "$folder exists before the install"
# 发送到 is the installing user's own folder.
sendto() { ls "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/SendTo/Quennow.lnk 2>/dev/null || true; }
with_window=$(echo "$expected" | grep -qx Quennow.exe && echo yes || true)
# The folder on the system PATH, so that 命令提示符 finds quennow-cli.
environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
system_path() { wine 60 reg query "$environment" /v Path | tr -d '\r' | sed -n 's/^ *Path *REG_[A-Z_]* *//p'; }

# A host path as the program sees it: Wine's drive Z: is the host's root.
windows_path() { echo "Z:$1" | tr / '\\'; }
# Waits up to $1 seconds for a visible window whose whole name is $2; prints
# its id. Wine's one-pixel application windows are never the one.
window() {
  for _ in $(seq $(( $1 * 5 ))); do
    for id in $(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null); do
      [ "$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/ { print $2 }')" -gt 1 ] 2>/dev/null && { echo "$id"; return 0; }
    done
    sleep 0.2
  done
  return 1
}
# Keys go to a window only once it has the keyboard (no window manager gives it).
keys() {
  target=$1; shift
  for _ in $(seq 25); do timeout 5 xdotool windowfocus --sync "$target" 2>/dev/null && break; sleep 0.2; done
  xdotool key --delay 100 "$@"
}
# Closes the window $1 as its close box would, and waits until it is gone.
# Under Wine a window that last showed a box may hold no focus, and its keys
# go nowhere: a click on its top-left corner (a label, never a button) takes
# it first.
close_window() {
  for _ in $(seq 10); do
    xdotool mousemove --window "$1" 5 5 click 1 2>/dev/null || true
    keys "$1" alt+F4
    for _ in $(seq 10); do xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0; sleep 0.2; done
  done
  fail "window $1 ($2) did not close"
}

# Synthetic keys reach a box owned by a window only now and then under Wine:
# its 确定, centred near its bottom edge, is clicked while it stays.
close_box() {
  for _ in $(seq 40); do
    xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
    size=$(xwininfo -id "$1" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
    # shellcheck disable=SC2086 # two numbers
    set -- "$1" $size
    [ $# = 3 ] && xdotool mousemove --window "$1" $(( $2 / 2 )) $(( $3 - 25 )) click 1 2>/dev/null || true
    xdotool windowfocus "$1" key Return 2>/dev/null || true
    sleep 0.3
  done
  fail "the box $1 did not close"
}

# What an install leaves, whichever way it was made.
check_installed() {
  # shellcheck disable=SC2012 # the names are the installer's own, one a line
  installed=$(cd "$folder" && ls | grep -vx 笔记.txt | sort)
  [ "$installed" = "$(printf '%s\nuninstall.exe' "$expected" | sort)" ] ||
    fail "$1: installed $(echo "$installed" | tr '\n' ' '), expected the zip's files and uninstall.exe"
  for file in $expected; do
    python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); sys.exit(z.read(sys.argv[2]) != open(sys.argv[3], "rb").read())' \
      "$zip" "Quennow-$version-windows-x64/$file" "$folder/$file" || fail "$1: $file differs from the zip's"
  done
  if [ -n "$with_window" ]; then
    [ -f "$shortcut" ] || fail "$1: no Start-menu shortcut"
    [ -n "$(sendto)" ] || fail "$1: no 发送到 (Send to) shortcut"
    icon=Quennow.exe
  else
    [ ! -e "$shortcut" ] || fail "$1: a shortcut without the window program"
    icon=quennow-cli.exe
  fi
  path_installed=$(system_path)
  echo "$path_installed" | tr ';' '\n' | grep -qxF 'C:\Program Files\Quennow' || fail "$1: not on PATH: $path_installed"
  # The uninstall entry, in the 64-bit view (wine64's reg.exe is a 64-bit program).
  wine 60 reg query "$key" >"$work/run/key" 2>&1 || fail "$1: no uninstall key: $(iconv -f GBK -t UTF-8 -c "$work/run/key")"
  tr -d '\r' <"$work/run/key" >"$work/run/values"
  for value in 'DisplayName REG_SZ Quennow' "DisplayVersion REG_SZ $version" 'Publisher REG_SZ Quennow' \
               "DisplayIcon REG_SZ C:\\Program Files\\Quennow\\$icon,0" "EstimatedSize REG_DWORD $size_kb" \
               'UninstallString REG_SZ "C:\Program Files\Quennow\uninstall.exe"'; do
    awk '{ $1 = $1; print }' "$work/run/values" | grep -qxF "$value" || fail "$1: uninstall key lacks \"$value\": $(cat "$work/run/values")"
  done
  wine 60 reg query 'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Quennow' >/dev/null 2>&1 &&
    fail "$1: the uninstall key went to the 32-bit view"
  return 0
}

# The uninstaller takes what it installed and leaves what the user added.
check_removed() {
  [ -d "$folder" ] || fail "$1: the uninstaller removed the folder, with the user's own file in it"
  # shellcheck disable=SC2012 # as above
  [ "$(ls "$folder")" = 笔记.txt ] || fail "$1: after uninstalling, the folder holds: $(ls "$folder" | tr '\n' ' ')"
  [ ! -e "$shortcut" ] || fail "$1: the shortcut is still there"
  [ -z "$(sendto)" ] || fail "$1: the 发送到 shortcut is still there"
  system_path | tr ';' '\n' | grep -qxF 'C:\Program Files\Quennow' && fail "$1: still on PATH: $(system_path)"
  [ "$(system_path);C:\Program Files\Quennow" = "$path_installed" ] || fail "$1: PATH changed otherwise: $(system_path)"
  wine 60 reg query "$key" >/dev/null 2>&1 && fail "$1: the uninstall key is still there"
  return 0
}

# The first round: silent.
wine 120 "$setup" /S || fail "the installer failed: exit $?"
settle 60
check_installed "silent install"

# The installed program, as a user would start it, on a GBK file.
cd "$work/run"
printf '\276\311\271\253\313\276\r\n' >旧.txt   # 旧公司 in GBK
wine 60 "C:\\Program Files\\Quennow\\quennow-cli.exe" -f 旧公司 -r 新公司 -e utf8 旧.txt >out 2>err ||
  fail "the installed quennow-cli.exe failed: exit $? ($(cat err))"
printf 'OK\t旧.txt\n已转换替换完毕\n' | cmp -s - out || fail "stdout: $(od -c out | head -3)"
printf '新公司\r\n' | cmp -s - 旧.txt || fail "旧.txt was not converted"

if [ -n "$with_window" ]; then
  # 发送到 as Explorer uses it: the shortcut started with the file's name.
  printf 'old \276\311\271\253\313\276\r\n' >发送.txt   # "old 旧公司" in GBK
  wine 60 start /unix "$(sendto)" "$(windows_path "$work/run/发送.txt")" >/dev/null 2>&1 ||
    fail "the 发送到 shortcut did not start: exit $?"
  form=$(window 60 'QuennowV1.0 ') || fail "the 发送到 shortcut opened no window"
  for _ in $(seq 25); do timeout 5 xdotool windowfocus --sync "$form" 2>/dev/null && break; sleep 0.2; done
  # Positions in the client area, which is the window X sees under Wine.
  xdotool mousemove --window "$form" 130 15 click 1 && xdotool type --delay 30 old   # Edit1
  xdotool mousemove --window "$form" 365 15 click 1 && xdotool type --delay 30 new   # Edit2
  xdotool mousemove --window "$form" 400 284 click 1                                  # 开始转换
  notice=$(window 20 Quennow) || fail "no notice after 开始转换 on the file from 发送到"
  printf 'new \276\311\271\253\313\276\r\n' | cmp -s - 发送.txt || fail "发送.txt was not replaced in: $(od -c 发送.txt | head -3)"
  close_box "$notice"
  close_window "$form" window
  # The Start-menu shortcut opens the window.
  wine 60 start /unix "$shortcut" >/dev/null 2>&1 || fail "the Start-menu shortcut did not start: exit $?"
  form=$(window 60 'QuennowV1.0 ') || fail "the Start-menu shortcut opened no window"
  close_window "$form" window
  settle 60
fi
cd "$root"

printf 'mine' >"$folder/笔记.txt"
wine 120 "$folder/uninstall.exe" /S || fail "the uninstaller failed: exit $?"
settle 60
check_removed "silent uninstall"

# The second round: the wizard, as a user takes it with Enter on each page
# (components, folder, then the last page, which starts Quennow.exe and
# shows 说明.txt).
title="Quennow $version 安装 ?"   # NSIS ends its title with a space
wine 300 "$setup" >/dev/null 2>&1 &
wizard=$(window 60 "$title") || fail "the installer's wizard did not show"
keys "$wizard" Return   # 选择组件: 下一步
sleep 1
keys "$wizard" Return   # 选择安装位置: 安装
for _ in $(seq 300); do [ -e "$folder/uninstall.exe" ] && break; sleep 0.2; done
sleep 2
keys "$wizard" Return   # the last page: 完成
if [ -n "$with_window" ]; then
  form=$(window 60 'QuennowV1.0 ') || fail "the installer's last page did not start Quennow.exe"
  close_window "$form" window
fi
for _ in $(seq 100); do window 1 "$title" >/dev/null || break; done
window 1 "$title" >/dev/null && fail "the wizard did not close"
# 说明.txt, which the last page shows where .txt files have a program, is
# closed as the user would.
if readme=$(window 10 '.*说明.*'); then close_window "$readme" 说明.txt; fi
settle 60
check_installed "install by the wizard"

title="Quennow 卸载 ?"
wine 300 "$folder/uninstall.exe" >/dev/null 2>&1 &
wizard=$(window 60 "$title") || fail "the uninstaller's wizard did not show"
keys "$wizard" Return   # 卸载
for _ in $(seq 300); do [ ! -e "$folder/Quennow.exe" ] && [ ! -e "$folder/quennow-cli.exe" ] && break; sleep 0.2; done
sleep 2
window 1 "$title" >/dev/null && keys "$wizard" Return   # 关闭, where the page waits for it
for _ in $(seq 100); do window 1 "$title" >/dev/null || break; done
window 1 "$title" >/dev/null && fail "the uninstaller's wizard did not close"
settle 60
check_removed "uninstall by the wizard"

echo "Installer checked under Wine in $(( $(date +%s) - started )) s, silent and by its wizard: $(basename "$setup")."
