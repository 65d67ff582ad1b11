#!/bin/sh
# Writes the pictures of the settings pages: switches, arrows, row and tab backgrounds, colour
# swatches with their marks, slider thumb, line and dot previews and the demonstration pictures.
# Flat colours on the window's dark grey, one accent colour. Run again only when the pictures change;
# the results are kept beside the skins.
set -eu
res="$(dirname "$0")/../windows/resources"
btn="$res/button"
fs="$btn/FunctionSet"
mkdir -p "$fs" "$res/Setting" "$res/bkimage" "$res/Main"

accent='#00ABFA'
light='#D2D2D2'
grey='#5A5B60'
dim='#3A3B40'
png() { convert "$@" -strip -define png:exclude-chunks=date,time "PNG32:$out"; }

# Switches, 52 x 22: a pill with the knob at the side the state says.
out="$fs/on.png"; png -size 52x22 xc:none -fill "$accent" -draw "roundrectangle 0,0 51,21 10,10" \
  -fill white -draw "circle 40.5,10.5 40.5,2.5"
out="$fs/off.png"; png -size 52x22 xc:none -fill "$dim" -draw "roundrectangle 0,0 51,21 10,10" \
  -fill '#8A8B90' -draw "circle 10.5,10.5 10.5,2.5"

# Arrows, 30 x 30: 3 usable, 1 greyed.
for state in 1:$dim 3:$light; do
  n=${state%%:*}; c=${state#*:}
  out="$fs/Up$n.png"; png -size 30x30 xc:none -fill none -stroke "$c" -strokewidth 2.5 \
    -draw "polyline 9,18 15,11 21,18"
  out="$fs/Down$n.png"; png -size 30x30 xc:none -fill none -stroke "$c" -strokewidth 2.5 \
    -draw "polyline 9,12 15,19 21,12"
done

# Sub-page tab buttons, 210 x 44: plain, and chosen with an accent bar at the left.
out="$fs/Normal.png"; png -size 210x44 xc:none -fill '#26272C' -draw "roundrectangle 0,0 209,43 6,6"
out="$fs/NormalSelect.png"; png -size 210x44 xc:none -fill '#30323A' -draw "roundrectangle 0,0 209,43 6,6" \
  -fill "$accent" -draw "roundrectangle 0,8 3,35 1,1"

# Rows of the function list, 770 x 54: 2 enabled, 1 disabled.
out="$res/Setting/bk2.png"; png -size 770x54 xc:none -fill '#2A2B30' -draw "roundrectangle 0,0 769,53 8,8"
out="$res/Setting/bk1.png"; png -size 770x54 xc:none -fill '#222327' -draw "roundrectangle 0,0 769,53 8,8"

# Choice marks, 20 x 20: a ring, and the chosen one with the accent dot inside.
out="$btn/SelectNot.png"; png -size 20x20 xc:none -fill none -stroke "$grey" -strokewidth 2 \
  -draw "circle 9.5,9.5 9.5,1.5"
out="$btn/Select.png"; png -size 20x20 xc:none -fill none -stroke "$accent" -strokewidth 2 \
  -draw "circle 9.5,9.5 9.5,1.5" -stroke none -fill "$accent" -draw "circle 9.5,9.5 9.5,5"

# Slider thumb, 16 x 16.
out="$fs/Thumb.png"; png -size 16x16 xc:none -fill white -stroke "$accent" -strokewidth 2 \
  -draw "circle 7.5,7.5 7.5,1.5"

# Small caption icons, 20 x 20.
out="$fs/Ratio.png"; png -size 20x20 xc:none -fill none -stroke "$light" -strokewidth 1.5 \
  -draw "roundrectangle 2,5 17,14 3,3"
out="$fs/Switch.png"; png -size 20x20 xc:none -fill none -stroke "$light" -strokewidth 1.5 \
  -draw "roundrectangle 1,5 18,14 4,4" -stroke none -fill "$light" -draw "circle 13.5,9.5 13.5,7"

# Pointer mark in the centre of the preview, 22 x 22.
out="$fs/MouseCenter.png"; png -size 22x22 xc:none -fill white -stroke '#202020' -strokewidth 1 \
  -draw "polygon 6,3 6,18 10,14 13,20 15,19 12,13 17,13"

# Laser dot previews, 28 x 28: the dot with a soft halo.
for colour in Red:#FF2020 Green:#20E040 Blue:#2070FF; do
  name=${colour%%:*}; c=${colour#*:}
  out="$fs/DigitalLaser_$name.png"
  convert -size 28x28 xc:none -fill "$c" -draw "circle 13.5,13.5 13.5,1" -channel A -blur 0x2 +channel \
    -fill "$c" -draw "circle 13.5,13.5 13.5,6" -fill white -draw "circle 13.5,13.5 13.5,10.5" \
    -fill "$c" -draw "circle 13.5,13.5 13.5,9" \
    -strip -define png:exclude-chunks=date,time "PNG32:$out"
done

# Pen line pictures, 449 x 10 (stretched to the pen width): flat colours and the changing colours.
for colour in Red:#FF2020 Green:#20C040 Blue:#2070FF; do
  name=${colour%%:*}; c=${colour#*:}
  out="$fs/PostilLine_$name.png"; png -size 449x10 "xc:$c"
done
out="$fs/PostilLine.png"; png \( -size 10x150 gradient:'#FF2020-#FFD000' \) \
  \( -size 10x150 gradient:'#FFD000-#20C040' \) \( -size 10x149 gradient:'#20C040-#2070FF' \) -append -rotate -90

# Caption icons, 32 x 32: the remote and the mouse.
out="$res/Main/CaptionIcon_Presenter.png"; png -size 32x32 xc:none -fill "$accent" \
  -draw "roundrectangle 10,1 21,30 5,5" -fill white -draw "circle 15.5,8.5 15.5,5.5" \
  -draw "roundrectangle 13,15 18,17 1,1" -draw "roundrectangle 13,21 18,23 1,1"
out="$res/Main/CaptionIcon_Mouse.png"; png -size 32x32 xc:none -fill "$accent" \
  -draw "roundrectangle 7,2 24,29 8,8" -stroke white -strokewidth 1.5 -draw "line 15.5,3 15.5,12"

# Demonstration pictures, 595 x 220: a slide with a title, a bar chart and lines of text, under each
# function's preview. The magnifier's is a BMP too: the page cuts its preview from it with GDI.
slide() {
  convert -size 595x220 xc:'#F4F6F9' \
    -fill '#1F3A5F' -draw "rectangle 0,0 594,34" \
    -fill white -draw "roundrectangle 20,11 230,23 4,4" \
    -fill '#2C3E50' -draw "roundrectangle 24,52 260,62 3,3" \
    -fill '#8795A6' -draw "roundrectangle 24,74 240,80 2,2" -draw "roundrectangle 24,88 250,94 2,2" \
    -draw "roundrectangle 24,102 220,108 2,2" -draw "roundrectangle 24,116 245,122 2,2" \
    -draw "roundrectangle 24,130 200,136 2,2" -draw "roundrectangle 24,144 235,150 2,2" \
    -fill '#C9D2DD' -draw "line 300,190 570,190" -draw "line 300,60 300,190" \
    -fill "$accent" -draw "rectangle 320,120 350,189" -fill '#F5A623' -draw "rectangle 370,90 400,189" \
    -fill '#7ED321' -draw "rectangle 420,140 450,189" -fill '#D0021B' -draw "rectangle 470,70 500,189" \
    -fill '#9013FE' -draw "rectangle 520,105 550,189" \
    -fill '#2C3E50' -draw "circle 60,185 60,170" -fill '#8795A6' -draw "roundrectangle 90,178 240,184 2,2" \
    "$@"
}
for name in Searchlight DigitalLaser Postil Zoom; do
  out="$res/bkimage/$name.png"
  slide -strip -define png:exclude-chunks=date,time "PNG24:$out"
done
slide -type TrueColor "BMP3:$res/bkimage/Zoom.bmp"

# The advanced page's blank-screen setting button, 80 x 24: an outlined pill with three dots, and its
# hovered form filled with the accent.
out="$fs/More.png"; png -size 80x24 xc:none -fill none -stroke "$accent" -strokewidth 1.5 \
  -draw "roundrectangle 1,1 78,22 11,11" -stroke none -fill "$accent" \
  -draw "circle 30.5,11.5 30.5,9" -draw "circle 39.5,11.5 39.5,9" -draw "circle 48.5,11.5 48.5,9"
out="$fs/MoreHot.png"; png -size 80x24 xc:none -fill "$accent" -draw "roundrectangle 1,1 78,22 11,11" \
  -fill white -draw "circle 30.5,11.5 30.5,9" -draw "circle 39.5,11.5 39.5,9" -draw "circle 48.5,11.5 48.5,9"
