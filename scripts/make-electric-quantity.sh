#!/bin/sh
# Writes the battery gauge's picture, "electric_quantity": a battery outline with its terminal, 36 x 20
# points at scale 2, hollow so that the coloured bar drawn behind it shows through. The bar runs from
# 4 to 28 points across and 4 to 16 up; the outline's inside spans 3 to 29 and 3 to 17. Run again only
# when the picture changes; the result is kept.
set -eu
out="$(dirname "$0")/../macos/app/resources/electric_quantity.png"
convert -size 72x40 xc:none \
  -fill none -stroke '#5A5A5A' -strokewidth 4 -draw "roundrectangle 4,4 59,35 5,5" \
  -stroke none -fill '#5A5A5A' -draw "roundrectangle 62,13 67,26 2,2" \
  -strip -define png:exclude-chunks=date,time "PNG32:$out"
