#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick: the default alarm picture
# Alarm.bmp (a 24-bit Windows bitmap, as alarms have always stored them) and
# the program icon in the sizes the hicolor icon theme uses. The results are
# committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
convert=/usr/bin/convert   # ImageMagick itself, not a wrapper of the same name

# The alarm clock on a 256 x 256 canvas: bells, hammer, feet, a red body and
# a face showing ten past ten.
clock_mvg()
{
    cat <<'MVG'
push graphic-context
  stroke-linecap round
  stroke '#6d1410' stroke-width 16
  line 82,206 58,240
  line 174,206 198,240
  fill '#f6b817' stroke '#8a5a00' stroke-width 6
  circle 66,70 66,32
  circle 190,70 190,32
  stroke '#6d1410' stroke-width 10
  line 128,44 128,22
  fill '#6d1410' stroke none
  circle 128,20 128,9
  fill '#e53935' stroke '#8e1c17' stroke-width 6
  circle 128,142 128,46
  fill '#fffdf6' stroke '#c62828' stroke-width 4
  circle 128,142 128,66
MVG
    local angle
    for angle in 0 30 60 90 120 150 180 210 240 270 300 330; do
        local width=4 inner=-64
        if (( angle % 90 == 0 )); then width=7; inner=-58; fi
        cat <<MVG
  push graphic-context
    translate 128,142 rotate $angle
    stroke '#37474f' stroke-width $width
    line 0,$inner 0,-70
  pop graphic-context
MVG
    done
    cat <<'MVG'
  push graphic-context
    translate 128,142
    stroke '#263238' stroke-width 11
    line 0,0 -36,-21
    stroke-width 7
    line 0,0 30,-50
    fill '#263238' stroke none
    circle 0,0 0,8
  pop graphic-context
pop graphic-context
MVG
}

# A person stretching beside the ringing clock, on a 180 x 150 canvas.
picture_mvg()
{
    cat <<'MVG'
push graphic-context
  fill '#8bc34a' stroke none
  rectangle 0,136 180,150
pop graphic-context
push graphic-context
  translate 9,14 scale 0.47,0.47
MVG
    clock_mvg
    cat <<'MVG'
pop graphic-context
push graphic-context
  stroke-linecap round fill none stroke '#f39c12' stroke-width 2.5
  path 'M 11,32 Q 6,24 11,16'
  path 'M 5,36 Q -2,24 5,12'
  path 'M 120,32 Q 125,24 120,16'
  path 'M 126,36 Q 132,24 126,12'
pop graphic-context
push graphic-context
  stroke-linecap round stroke-linejoin round
  fill none stroke '#1e63b5' stroke-width 6
  line 157,56 157,100
  line 157,64 136,31
  line 157,64 178,31
  line 157,100 145,133
  line 157,100 169,133
  fill '#1e63b5' stroke none
  circle 157,45 157,38
pop graphic-context
MVG
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Drawn four times as large and scaled down, for smooth edges.
draw()   # draw WIDTH HEIGHT BACKGROUND MVG-FUNCTION OUTPUT
{
    local width=$1 height=$2 background=$3 mvg=$4 output=$5
    { echo "push graphic-context"; echo "scale 4,4"; "$mvg"; echo "pop graphic-context"; } >"$work/drawing.mvg"
    "$convert" -size "$((width * 4))x$((height * 4))" "$background" \
        -draw "$(cat "$work/drawing.mvg")" -filter Lanczos -resize "${width}x${height}" "$output"
}

# The default picture: 180 x 150, 24 bits per pixel, no alpha channel.
draw 180 150 "gradient:#d7ecff-#ffffff" picture_mvg "$work/picture.png"
"$convert" "$work/picture.png" -alpha off -type TrueColor "BMP3:Alarm.bmp"

# The icon, on a transparent background, in the hicolor sizes. Its scalable
# form, icons/restiq-alarm.svg, is the same drawing written by hand in SVG:
# change both together (tests/virtual_desktop/install.sh compares them).
draw 256 256 "xc:none" clock_mvg "$work/icon-256.png"
mkdir -p icons
for size in 16 22 24 32 48 64 128 256; do
    "$convert" "$work/icon-256.png" -filter Lanczos -resize "${size}x${size}" \
        -strip "PNG32:icons/restiq-alarm-$size.png"
done
