#!/bin/sh
# Draws the program's icon with ImageMagick: a blue tile with a white page and
# an orange arrow bent back on itself (one text turned into another). Drawn
# once at 256 px and scaled down, so the small sizes stay smooth.
# Run from anywhere; writes icons/quennow-{16,32,48,64,128,256}.png beside this
# script and the Windows icon ../packaging/windows/quennow.ico from four of them.
set -eu
cd "$(dirname "$0")"
big=$(mktemp --suffix=.png)
trap 'rm -f "$big"' EXIT
convert -size 256x256 xc:none \
  -fill '#1f63c6' -draw 'roundrectangle 8,8 247,247 44,44' \
  -fill '#3b82e6' -draw 'roundrectangle 8,8 247,200 44,44' \
  -fill '#1f63c6' -draw 'rectangle 8,150 247,200' \
  -fill white -draw 'polygon 52,36 152,36 196,80 196,220 52,220' \
  -fill '#c9d9f2' -draw 'polygon 152,36 152,80 196,80' \
  -stroke '#7f9cc9' -strokewidth 10 -draw 'line 76,104 172,104' -draw 'line 76,136 172,136' \
  -draw 'line 76,168 132,168' -stroke none \
  -stroke '#f08a00' -strokewidth 22 -fill none -draw 'arc 120,120 236,236 200,70' -stroke none \
  -fill '#f08a00' -draw 'polygon 96,174 150,160 126,212' \
  "$big"
mkdir -p icons
for size in 16 32 48 64 128 256; do
  convert "$big" -filter Lanczos -resize "${size}x${size}" -depth 8 -strip -define png:color-type=6 "icons/quennow-$size.png"
done
# Windows: 16, 32 and 48 px as 32-bit bitmaps (what the caption bar, the
# taskbar and Explorer's lists pick), 256 px as PNG for large icon views.
convert icons/quennow-16.png icons/quennow-32.png icons/quennow-48.png icons/quennow-256.png \
  ../packaging/windows/quennow.ico
