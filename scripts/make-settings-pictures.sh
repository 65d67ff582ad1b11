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
# Blank-screen setting window. Colour swatches, 84 x 54, in the blank screen's own colours; the chosen
# one framed in the accent colour with a tick. Pure red never appears: the window keys it out.
cs="$fs/Custom"
mkdir -p "$cs"
n=1
for c in '#000000' '#FFFFFF' '#DF2116' '#DF8A3B' '#0A17BA' '#3178DF' '#F323C7' '#50A6BE' '#7D7360' '#CCFF00'; do
  out="$cs/Color$n.png"; png -size 84x54 xc:none -fill "$c" -stroke "$grey" -strokewidth 1 \
    -draw "roundrectangle 4,4 79,49 8,8"
  out="$cs/Color_Select$n.png"; png -size 84x54 xc:none -fill none -stroke "$accent" -strokewidth 3 \
    -draw "roundrectangle 1.5,1.5 82.5,52.5 10,10" -fill "$c" -stroke none -draw "roundrectangle 6,6 77,47 6,6" \
    -fill "$accent" -draw "circle 70,14 70,5" -fill none -stroke white -strokewidth 2 \
    -draw "polyline 65,14 69,18 75,10"
  n=$((n + 1))
done
# Picture slots, 160 x 120: an empty frame with a picture sign and the slot's number; brighter under the
# mouse. A chosen picture replaces the slot's picture.
for n in 1 2 3; do
  for state in "Image$n:$grey" "Image_Select$n:$accent"; do
    name=${state%%:*}; c=${state#*:}
    out="$cs/$name.png"; png -size 160x120 xc:none -fill '#2A2B30' -stroke "$c" -strokewidth 2 \
      -draw "stroke-dasharray 8 5 roundrectangle 2,2 157,117 10,10" -stroke none -fill "$c" \
      -draw "roundrectangle 58,34 102,70 4,4" -fill '#2A2B30' -draw "polygon 62,66 74,50 82,60 88,54 98,66" \
      -fill "$c" -draw "circle 90,44 90,40" -font DejaVu-Sans -pointsize 15 -fill "$c" \
      -draw "text 75,96 '$n'"
  done
done
# Delete mark over a slot's corner, 24 x 24.
out="$cs/Delete.png"; png -size 24x24 xc:none -fill '#1E1F24' -stroke "$light" -strokewidth 1.5 \
  -draw "circle 11.5,11.5 11.5,1.5" -stroke white -strokewidth 2 -draw "line 8,8 15,15" -draw "line 15,8 8,15"

# Timer page: the countdown's ring, 120 x 120, and the sound switch's boxes, 22 x 22.
mkdir -p "$res/Timer"
# Three quarters of the ring in the accent colour, from the top clockwise: the top left quarter stays dim.
out="$res/Timer/Round.png"; png -size 120x120 xc:none \( -size 120x120 xc:none -fill none -stroke "$accent" \
  -strokewidth 6 -draw "circle 59.5,59.5 59.5,4" -fill black -stroke none -draw "rectangle 0,0 59,59" \
  -transparent black \) -compose over -composite \( -size 120x120 xc:none -fill none -stroke "$dim" -strokewidth 6 \
  -draw "circle 59.5,59.5 59.5,4" -crop 60x60+0+0 +repage \) -geometry +0+0 -composite
out="$btn/MultiSelectNot.png"; png -size 22x22 xc:none -fill none -stroke "$grey" -strokewidth 2 \
  -draw "roundrectangle 2,2 19,19 4,4"
out="$btn/MultiSelect.png"; png -size 22x22 xc:none -fill "$accent" -draw "roundrectangle 1,1 20,20 4,4" \
  -fill none -stroke white -strokewidth 2.5 -draw "polyline 6,11 10,15 16,7"
