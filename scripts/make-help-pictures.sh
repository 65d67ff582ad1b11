#!/bin/sh
# Writes the help page's pictures: the presenter with its keys labelled (the help picture) and the two
# states of the segment button. Flat colours on the window's dark grey, one accent colour, labels in
# DejaVu Sans. Run again only when the pictures change; the results are kept beside the skins.
set -eu
res="$(dirname "$0")/../windows/resources"
help="$res/help"
mkdir -p "$help"

accent='#00ABFA'
light='#D2D2D2'
body='#3A3B40'
key='#5A5B60'
png() { convert "$@" -strip -define png:exclude-chunks=date,time "PNG32:$out"; }

# The help picture, 600 x 400: the remote upright at the left, each key with a leader line to its
# name, and the USB receiver at the right.
out="$help/help_image.png"
png -size 600x400 xc:'#1E1F24' -font DejaVu-Sans -pointsize 18 \
  -fill "$body" -draw "roundrectangle 110,30 210,370 40,40" \
  -fill "$key" -draw "roundrectangle 130,70 190,110 12,12" \
  -draw "roundrectangle 140,135 180,160 8,8" \
  -draw "roundrectangle 130,270 190,310 12,12" \
  -fill "$accent" -draw "circle 160,215 160,187" \
  -fill "$light" -draw "polygon 160,80 148,98 172,98" -draw "polygon 160,300 148,282 172,282" \
  -stroke "$accent" -strokewidth 1.5 \
  -draw "line 190,90 260,90" -draw "line 180,148 260,148" -draw "line 188,215 260,215" -draw "line 190,290 260,290" \
  -stroke none -fill "$light" \
  -annotate +270+96 'Page up' -annotate +270+154 'Function key' -annotate +270+221 'Do key' \
  -annotate +270+296 'Page down' \
  -fill "$body" -draw "roundrectangle 470,160 520,190 6,6" \
  -fill "$key" -draw "rectangle 520,166 545,184" \
  -fill "$light" -annotate +440+220 'USB receiver'

# Segment button, 200 x 36: a pill whose chosen half is lit.
out="$help/help_segment_left.png"; png -size 200x36 xc:none -fill "$body" -draw "roundrectangle 0,0 199,35 17,17" \
  -fill "$accent" -draw "roundrectangle 0,0 99,35 17,17" -draw "rectangle 60,0 99,35"
out="$help/help_segment_right.png"; png -size 200x36 xc:none -fill "$body" -draw "roundrectangle 0,0 199,35 17,17" \
  -fill "$accent" -draw "roundrectangle 100,0 199,35 17,17" -draw "rectangle 100,0 139,35"
