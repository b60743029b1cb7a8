#!/bin/sh
# Proves the installer under Wine with the ANSI code page of simplified-Chinese
# Windows (936): a silent install, the files, the shortcuts (Start menu and
# 发送到), the folder on the system PATH and the uninstall entry in place, the installed quennow-cli.exe converting a GBK file, then a
# silent uninstall that removes all of it and nothing else.
# Usage: scripts/check-windows-dist.sh [SETUP.exe]
#   default: dist/'s installer (scripts/dist-windows.sh builds it).
# The files expected are those of the zip beside the installer. A fresh Wine
# prefix is made in build/windows-dist-check, never the user's own; the
# Windows test stage hands over the one it has just made instead, named in
# QUENNOW_FRESH_WINEPREFIX (with LOCPATH holding zh_CN.UTF-8).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
started=$(date +%s)
fail() { echo "check-windows-dist: $*" >&2; exit 1; }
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
PATH="/usr/lib/wine:$PATH"
if [ -n "${QUENNOW_FRESH_WINEPREFIX:-}" ]; then
  export WINEPREFIX="$QUENNOW_FRESH_WINEPREFIX"
else
  export LOCPATH="$work/locale"
  if [ ! -e "$LOCPATH/zh_CN.UTF-8/LC_CTYPE" ]; then
    mkdir -p "$LOCPATH"
    localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8"
  fi
  export WINEPREFIX="$work/wineprefix"
  rm -rf "$WINEPREFIX"
  fresh=yes
fi
export LC_ALL=zh_CN.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'timeout 30 wineserver -k >/dev/null 2>&1 || true' EXIT
wine() { limit=$1; shift; timeout "$limit" wine64 "$@"; }
# The installer and the uninstaller hand work to processes of their own (the
# uninstaller runs from a copy in %TEMP%): wait until the prefix is idle.
settle() { timeout "$1" wineserver -w || fail "Wine did not settle within $1 s"; }
[ -n "${fresh:-}" ] && wine 120 wineboot --init >/dev/null 2>&1

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quennow'
folder="$WINEPREFIX/drive_c/Program Files/Quennow"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quennow.lnk"
[ ! -e "$folder" ] || fail "$folder exists before the install"

wine 120 "$setup" /S || fail "the installer failed: exit $?"
settle 60
# shellcheck disable=SC2012 # the names are the installer's own, one a line
installed=$(cd "$folder" && ls | sort)
[ "$installed" = "$(printf '%s\nuninstall.exe' "$expected" | sort)" ] ||
  fail "installed: $(echo "$installed" | tr '\n' ' '), expected the zip's files and uninstall.exe"
for file in $expected; do
  python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); sys.exit(z.read(sys.argv[2]) != open(sys.argv[3], "rb").read())' \
    "$zip" "Quennow-$version-windows-x64/$file" "$folder/$file" || fail "$file differs from the zip's"
done
# 发送到 is the installing user's own folder.
sendto() { ls "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/SendTo/Quennow.lnk 2>/dev/null || true; }
if echo "$expected" | grep -qx Quennow.exe; then
  [ -f "$shortcut" ] || fail "no Start-menu shortcut"
  [ -n "$(sendto)" ] || fail "no 发送到 (Send to) shortcut"
  icon=Quennow.exe
else
  [ ! -e "$shortcut" ] || fail "a shortcut without the window program"
  icon=quennow-cli.exe
fi
# The folder on the system PATH, so that 命令提示符 finds quennow-cli.
environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
system_path() { wine 60 reg query "$environment" /v Path | tr -d '\r' | sed -n 's/^ *Path *REG_[A-Z_]* *//p'; }
path_before=$(system_path)
echo "$path_before" | tr ';' '\n' | grep -qxF 'C:\Program Files\Quennow' || fail "not on PATH: $path_before"
# The uninstall entry, in the 64-bit view (wine64's reg.exe is a 64-bit program).
wine 60 reg query "$key" >"$work/run/key" 2>&1 || fail "no uninstall key: $(iconv -f GBK -t UTF-8 -c "$work/run/key")"
tr -d '\r' <"$work/run/key" >"$work/run/values"
for value in 'DisplayName REG_SZ Quennow' "DisplayVersion REG_SZ $version" 'Publisher REG_SZ Quennow' \
             "DisplayIcon REG_SZ C:\\Program Files\\Quennow\\$icon,0" "EstimatedSize REG_DWORD $size_kb" \
             'UninstallString REG_SZ "C:\Program Files\Quennow\uninstall.exe"'; do
  awk '{ $1 = $1; print }' "$work/run/values" | grep -qxF "$value" || fail "uninstall key lacks \"$value\": $(cat "$work/run/values")"
done
wine 60 reg query 'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Quennow' >/dev/null 2>&1 &&
  fail "the uninstall key went to the 32-bit view"

# The installed program, as a user would start it, on a GBK file.
cd "$work/run"
printf '\276\311\271\253\313\276\r\n' >旧.txt   # 旧公司 in GBK
wine 60 "C:\\Program Files\\Quennow\\quennow-cli.exe" -f 旧公司 -r 新公司 -e utf8 旧.txt >out 2>err ||
  fail "the installed quennow-cli.exe failed: exit $? ($(cat err))"
printf 'OK\t旧.txt\n已转换替换完毕\n' | cmp -s - out || fail "stdout: $(od -c out | head -3)"
printf '新公司\r\n' | cmp -s - 旧.txt || fail "旧.txt was not converted"
cd "$root"

# The uninstaller takes what it installed and leaves what the user added.
printf 'mine' >"$folder/笔记.txt"
wine 120 "$folder/uninstall.exe" /S || fail "the uninstaller failed: exit $?"
settle 60
[ -d "$folder" ] || fail "the uninstaller removed the folder, with the user's own file in it"
# shellcheck disable=SC2012 # as above
[ "$(ls "$folder")" = 笔记.txt ] || fail "after uninstalling, the folder holds: $(ls "$folder" | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
[ -z "$(sendto)" ] || fail "the 发送到 shortcut is still there"
system_path | tr ';' '\n' | grep -qxF 'C:\Program Files\Quennow' && fail "still on PATH: $(system_path)"
[ "$(system_path);C:\Program Files\Quennow" = "$path_before" ] || fail "PATH changed otherwise: $(system_path)"
wine 60 reg query "$key" >/dev/null 2>&1 && fail "the uninstall key is still there"

echo "Installer checked under Wine in $(( $(date +%s) - started )) s: $(basename "$setup")."
