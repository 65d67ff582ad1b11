#!/bin/sh
# Writes the pictures of Nelva's settings pages (function order table, function settings menu and
# panels) at scale 2, as "<name>@2x.png" beside the other bundle resources. Run again only when the
# pictures change; the results are kept.
set -eu
out="$(dirname "$0")/../macos/app/resources"
mkdir -p "$out"
blue='#1A68FF'
gray='#6B7078'
png() { convert "$@" -strip -define png:exclude-chunks=date,time "PNG32:$last"; }

# On/off switches: a pill with a round knob, 52 x 32 points.
last="$out/switch_on@2x.png"
png -size 104x64 xc:none -fill "$blue" -draw "roundrectangle 2,6 101,57 26,26" \
  -fill white -draw "circle 74,32 74,10"
last="$out/switch_off@2x.png"
png -size 104x64 xc:none -fill '#3A3D44' -draw "roundrectangle 2,6 101,57 26,26" \
  -fill '#9AA0A8' -draw "circle 30,32 30,10"

# Sort arrows: a chevron in a 24-point square, up (ascending) and down (descending).
for colour in white:#FFFFFF gray:$gray blue:$blue; do
  name=${colour%%:*}
  fill=${colour#*:}
  last="$out/sort_ascending_${name}@2x.png"
  png -size 48x48 xc:none -stroke "$fill" -strokewidth 5 -fill none \
    -draw "stroke-linecap round stroke-linejoin round path 'M 12,30 L 24,18 L 36,30'"
  last="$out/sort_descending_${name}@2x.png"
  png -size 48x48 xc:none -stroke "$fill" -strokewidth 5 -fill none \
    -draw "stroke-linecap round stroke-linejoin round path 'M 12,18 L 24,30 L 36,18'"
done

# Row backgrounds (stretched across a row): rounded cards, raised (dark) and plain (gray). Their
# slicing keeps the 8-point corners round however wide the row: "top left bottom right" in points.
last="$out/configuration_back_dark@2x.png"
png -size 240x120 xc:none -fill '#2C2F35' -draw "roundrectangle 0,0 239,119 16,16"
last="$out/configuration_back_gray@2x.png"
png -size 240x120 xc:none -fill '#24262A' -draw "roundrectangle 0,0 239,119 16,16"
for name in configuration_back_dark configuration_back_gray fun_set_menu_selected; do
  echo "12 12 12 12" > "$out/$name.slicing"
done

# The number badge of a row: a disc, blue when the function is on, gray when off.
last="$out/configuration_corner_img@2x.png"
png -size 56x56 xc:none -fill "$blue" -draw "circle 28,28 28,2"
last="$out/configuration_corner_gray_img@2x.png"
png -size 56x56 xc:none -fill '#4A4E56' -draw "circle 28,28 28,2"

# The chosen entry of the function settings menu: a blue card with a lighter top.
last="$out/fun_set_menu_selected@2x.png"
convert -size 240x120 gradient:'#3D82FF'-"$blue" \
  \( -size 240x120 xc:none -fill white -draw "roundrectangle 0,0 239,119 16,16" \) \
  -compose DstIn -composite -strip -define png:exclude-chunks=date,time "PNG32:$last"

# Two-state choice buttons: a ring, filled when chosen.
last="$out/radio_on@2x.png"
png -size 36x36 xc:none -fill "$blue" -draw "circle 18,18 18,2" -fill white -draw "circle 18,18 18,11"
last="$out/radio_off@2x.png"
png -size 36x36 xc:none -fill none -stroke '#9AA0A8' -strokewidth 3 -draw "circle 18,18 18,3"

# The magnifier preview's sample picture: a slide with a title bar, a chart and text lines,
# detailed enough that magnifying it shows.
last="$out/background_magnify@2x.png"
convert -size 1000x600 gradient:'#F4F6FA'-'#DDE3EE' \
  -fill "$blue" -draw "rectangle 0,0 999,90" \
  -fill white -draw "roundrectangle 60,28 520,62 10,10" \
  -fill '#2C2F35' -draw "roundrectangle 60,140 600,160 6,6" -draw "roundrectangle 60,190 540,210 6,6" \
  -draw "roundrectangle 60,240 580,260 6,6" -draw "roundrectangle 60,290 480,310 6,6" \
  -fill '#FF5A4E' -draw "rectangle 660,400 710,540" -fill '#FFB02E' -draw "rectangle 730,320 780,540" \
  -fill '#2EC27E' -draw "rectangle 800,250 850,540" -fill "$blue" -draw "rectangle 870,180 920,540" \
  -stroke '#2C2F35' -strokewidth 4 -draw "line 640,540 950,540" -stroke none \
  -fill '#C7CEDB' -draw "circle 240,460 240,380" -fill "$blue" -draw "circle 240,460 240,410" \
  -strip -define png:exclude-chunks=date,time "PNG32:$last"

# The timer's start buttons (stretched behind the button's title): blue while the button can be used,
# gray while the other timer runs.
last="$out/timer_button_normal@2x.png"
png -size 320x96 xc:none -fill "$blue" -draw "roundrectangle 0,0 319,95 48,48"
last="$out/timer_button_disable@2x.png"
png -size 320x96 xc:none -fill '#4A4E56' -draw "roundrectangle 0,0 319,95 48,48"

# Blank-screen settings: push buttons (120 x 32 points) behind the titles, blue for the main choice,
# gray for Cancel, and the round close button (18 points) on an uploaded picture's corner.
last="$out/empty_window_button_blue@2x.png"
png -size 240x64 xc:none -fill "$blue" -draw "roundrectangle 0,0 239,63 32,32"
last="$out/empty_window_button_gray@2x.png"
png -size 240x64 xc:none -fill '#4A4E56' -draw "roundrectangle 0,0 239,63 32,32"
last="$out/empty_window_close@2x.png"
png -size 36x36 xc:none -fill '#2C2F35' -stroke white -strokewidth 2 -draw "circle 18,18 18,2" \
  -stroke white -strokewidth 4 -draw "stroke-linecap round line 12,12 24,24" -draw "stroke-linecap round line 24,12 12,24"
