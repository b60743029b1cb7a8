#!/bin/sh
# Takes the README's pictures of the window under Xvfb, in a Chinese locale:
# docs/screenshot.png (the window with three files, one of them with a GBK
# name), docs/screenshot-question.png (the clear question, with Qt's Chinese
# buttons) and docs/screenshot-notice.png (a notice). Needs a built tree (build/release), xvfb-run, ImageMagick,
# xdotool and fonts-wqy-microhei.
set -eu
cd "$(dirname "$0")/.."
for tool in xvfb-run import xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xvfb imagemagick xdotool x11-utils)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'a' >a.txt
printf 'b' >b.txt
printf 'c' >"$(printf '\316\304\265\265 \261\250\270\346.txt')"  # 文档 报告.txt in GBK
cat >shoot.sh <<'INNER'
set -eu
LANG=zh_CN.UTF-8 "$1" a.txt b.txt "$(printf '\316\304\265\265 \261\250\270\346.txt')" &
pid=$!
for i in $(seq 100); do
  id=$(xwininfo -root -tree | awk '/"QuennowV1.0 "/ { print $1; exit }')
  [ -n "$id" ] && break
  sleep 0.1
done
sleep 0.5
geometry=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
  /Width/ { w = $2 } /Height/ { h = $2 } END { printf "%dx%d+%d+%d", w, h, x, y }')
import -window root -crop "$geometry" +repage "$2/screenshot.png"
# 清空 (the clear button) at its place in the window: the question box.
x=$(echo "$geometry" | sed 's/.*+\([-0-9]*\)+[-0-9]*$/\1/')
y=$(echo "$geometry" | sed 's/.*+\([-0-9]*\)$/\1/')
xdotool mousemove $((x + 330)) $((y + 284)) click 1
sleep 1
box=$(xwininfo -root -tree | awk '/"转换替换"/ { print $1; exit }')
[ -n "$box" ] || { echo "no question box" >&2; kill "$pid"; exit 1; }
import -window root -crop "$geometry" +repage "$2/screenshot-question.png"
# No, then 删除 with no row selected: the notice, with its text centred.
xdotool key Escape
sleep 0.5
xdotool mousemove $((x + 274)) $((y + 284)) click 1
sleep 1
notice=$(xwininfo -root -tree | awk '/"Quennow"/ { print $1; exit }')
[ -n "$notice" ] || { echo "no notice" >&2; kill "$pid"; exit 1; }
noticeGeometry=$(xwininfo -id "$notice" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
  /Width/ { w = $2 } /Height/ { h = $2 } END { printf "%dx%d+%d+%d", w, h, x, y }')
import -window root -crop "$noticeGeometry" +repage "$2/screenshot-notice.png"
kill "$pid"
INNER
xvfb-run -a -s "-screen 0 1024x768x24" sh shoot.sh "$OLDPWD/build/release/window/quennow" "$OLDPWD/docs"
echo "docs/screenshot.png, docs/screenshot-question.png and docs/screenshot-notice.png written"
