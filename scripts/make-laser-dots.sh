#!/bin/sh
# Writes the laser dot pictures: one hard-edged disc per colour and scale (28 x scale pixels square,
# transparent corners). Hard edges, because the dot window keys its background colour out and a
# smoothed rim would leave a fringe. Run again only when the pictures change; the results are kept.
set -eu
out="$(dirname "$0")/../windows/resources/button/FunctionSet/DigitalLaser"
mkdir -p "$out"
for colour in red:#FF0000 green:#00FF00 blue:#0000FF; do
  name=${colour%%:*}
  fill=${colour#*:}
  scale=1
  while [ "$scale" -le 10 ]; do
    size=$((28 * scale))
    # Pixel centres run from 0.5 to size - 0.5; the disc touches all four sides.
    centre=$(awk "BEGIN { print ($size - 1) / 2 }")
    convert -size "${size}x${size}" xc:none +antialias -fill "$fill" \
      -draw "circle $centre,$centre $centre,0" -strip -define png:exclude-chunks=date,time \
      "PNG32:$out/${name}@${scale}x.png"
    scale=$((scale + 1))
  done
done
