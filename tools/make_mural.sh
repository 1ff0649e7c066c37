#!/bin/sh
# Draws data/Mural.jpg, the main window's background: a light blue-grey gradient with soft
# clouds, faint diagonal lines and the product name. Needs ImageMagick 6.
# Usage: tools/make_mural.sh [output.jpg]
set -eu
out=${1:-"$(dirname "$0")/../data/Mural.jpg"}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
W=1920
H=1080
lines=""
i=-$H
while [ "$i" -lt "$W" ]; do
    lines="$lines line $i,$H $((i + H)),0"
    i=$((i + 56))
done
convert -size ${W}x${H} -define gradient:angle=135 gradient:'#e4ebf1'-'#a9bccc' "$tmp/base.png"
convert -size ${W}x${H} -seed 11 plasma:grey50-grey50 -colorspace gray -blur 0x40 -auto-level -level 20%,80% "$tmp/soft.png"
convert -size ${W}x${H} xc:black -stroke white -strokewidth 1.2 -draw "$lines" -blur 0x0.6 "$tmp/lines.png"
convert "$tmp/base.png" \( "$tmp/soft.png" -evaluate multiply 0.35 -evaluate add 32% \) -compose softlight -composite \
    \( -size ${W}x${H} xc:white "$tmp/lines.png" -alpha off -compose copyopacity -composite \
       -channel A -evaluate multiply 0.22 +channel \) -compose over -composite \
    \( -size ${H}x${W} radial-gradient:'#ffffff'-'#6f8497' -rotate 90 -resize ${W}x${H}! \) -compose softlight -composite \
    -font DejaVu-Sans-Bold -pointsize 110 -fill 'rgba(255,255,255,0.24)' -stroke none -gravity southeast \
    -annotate +70+60 'Grossup 2025' -quality 88 "$out"
