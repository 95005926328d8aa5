#!/usr/bin/env bash
# Draws the About box's pictures with ImageMagick: the program's title banner
# (120 x 38), the logo of The Restiq project (100 x 43), both in 16 colours as
# the box's design has them, and the OK button's tick with its greyed form
# (16 x 16). The results are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
convert=/usr/bin/convert   # ImageMagick itself, not a wrapper of the same name
bold=DejaVu-Sans-Bold
plain=DejaVu-Sans

# Drawn four times as large and scaled down for smooth edges, then reduced to
# 16 colours.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The banner: a small clock face, the name, and the word Alarm beneath it.
"$convert" -size 480x152 xc:white \
    -fill '#e53935' -stroke '#8e1c17' -strokewidth 8 -draw 'circle 72,76 72,20' \
    -fill '#fffdf6' -stroke '#c62828' -strokewidth 5 -draw 'circle 72,76 72,34' \
    -stroke '#263238' -strokewidth 9 -draw 'line 72,76 72,46' -draw 'line 72,76 96,88' \
    -stroke none -fill '#1e3a6e' -font "$bold" -pointsize 60 -annotate +146+72 'Restiq' \
    -fill '#c62828' -font "$bold" -pointsize 50 -annotate +150+132 'Alarm' \
    -filter Lanczos -resize 120x38 -colors 16 -strip "PNG8:banner.png"

# The logo: a green leaf-shaped mark, the name and the word project.
"$convert" -size 400x172 xc:white \
    -fill '#43a047' -stroke none -draw 'translate 64,86 rotate 35 ellipse 0,0 30,64 0,360' \
    -stroke white -strokewidth 6 -draw 'translate 64,86 rotate 35 line 0,-50 0,56' \
    -stroke none \
    -fill '#2e7d32' -font "$bold" -pointsize 64 -annotate +122+92 'Restiq' \
    -fill '#546e7a' -font "$plain" -pointsize 42 -annotate +126+146 'project' \
    -filter Lanczos -resize 100x43 -colors 16 -strip "PNG8:logo.png"

# The tick, and its greyed form for a disabled button.
"$convert" -size 64x64 xc:none -fill none -stroke '#2e9d3a' -strokewidth 10 \
    -draw "stroke-linecap round stroke-linejoin round polyline 10,34 26,50 54,14" \
    -filter Lanczos -resize 16x16 -strip "PNG32:$work/tick.png"
cp "$work/tick.png" tick.png
"$convert" "$work/tick.png" -channel RGB -colorspace Gray -fill '#a0a0a0' -colorize 40 \
    -colorspace sRGB -strip "PNG32:tick-disabled.png"
