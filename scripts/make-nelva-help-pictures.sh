#!/bin/sh
# Writes the pictures of Nelva's help tab beside the other bundle resources: the presenter remote
# behind the presenter page, the labelled mouse guide, the page-switch button, and the tutorial's
# animations (GIF, one per step, each showing the button to press and what it does) with the two
# pictures that close the introduction. Run again only when the pictures change; the results are kept.
set -eu
out="$(dirname "$0")/../macos/app/resources"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
blue='#1A68FF'
body='#2C2F35'
key='#4A4E56'
font=DejaVu-Sans
png() { convert "$@" -strip -define png:exclude-chunks=date,time "PNG32:$last"; }

# The presenter remote, 240 x 520 points: page up, Do, page down and Fun from the top, the power
# switch on the right side, the receivers' plugs below the body.
last="$out/help_presenter_remote@2x.png"
png -size 480x1040 xc:none \
  -fill "$body" -draw "roundrectangle 150,40 330,900 90,90" \
  -fill '#3A3D44' -draw "rectangle 330,300 348,380" -fill "$blue" -draw "rectangle 332,306 346,336" \
  -fill "$key" -draw "roundrectangle 190,140 290,220 20,20" \
  -fill "$blue" -draw "circle 240,380 240,320" \
  -fill "$key" -draw "roundrectangle 190,480 290,560 20,20" \
  -fill "$key" -draw "circle 240,680 240,650" \
  -fill white -draw "path 'M 222,195 L 240,165 L 258,195 Z'" -draw "path 'M 222,505 L 240,535 L 258,505 Z'" \
  -font "$font" -pointsize 26 -fill white -annotate +222+390 'Do' -pointsize 22 -annotate +221+688 'Fun' \
  -fill '#9AA0A8' -draw "roundrectangle 60,940 180,1000 10,10" -fill '#6B7078' -draw "rectangle 20,955 60,985" \
  -fill '#9AA0A8' -draw "roundrectangle 300,940 420,1000 10,10" -fill '#6B7078' -draw "roundrectangle 420,958 450,982 8,8"

# The mouse page's guide: the mouse remote with its buttons named, 846 x 570 points.
last="$out/help_guide_mouse_en@2x.png"
png -size 1692x1140 xc:none \
  -fill "$body" -draw "roundrectangle 700,160 990,1000 140,140" \
  -fill "$key" -draw "roundrectangle 730,220 835,430 40,40" -draw "roundrectangle 855,220 960,430 40,40" \
  -fill '#9AA0A8' -draw "roundrectangle 825,250 865,350 18,18" \
  -fill "$blue" -draw "circle 845,560 845,500" \
  -fill "$key" -draw "circle 770,720 770,690" -draw "circle 920,720 920,690" -draw "circle 845,840 845,810" \
  -stroke '#9AA0A8' -strokewidth 3 \
  -draw "line 730,300 470,300" -draw "line 960,300 1220,300" -draw "line 845,345 1220,420" \
  -draw "line 785,560 580,560" -draw "line 770,720 470,720" -draw "line 920,720 1220,720" \
  -draw "line 845,840 1220,860" -stroke none \
  -font "$font" -pointsize 34 -fill white \
  -annotate +120+312 'Left button' -annotate +1240+312 'Right button' -annotate +1240+432 'Wheel' \
  -annotate +120+572 'Do: show the function' -annotate +120+732 'Accessory 1' \
  -annotate +1240+732 'Accessory 2' -annotate +1240+872 'Accessory 3'

# The page switch, 40 x 40 points: an arrow towards the other page and two page marks, the current
# page's filled. Right: on the presenter page, towards the mouse page.
last="$out/help_segment_right@2x.png"
png -size 80x80 xc:none -fill "$key" -draw "circle 40,40 40,2" \
  -stroke white -strokewidth 6 -fill none -draw "stroke-linecap round path 'M 32,22 L 48,36 L 32,50'" -stroke none \
  -fill white -draw "circle 32,64 32,59" -fill none -stroke white -strokewidth 2 -draw "circle 48,64 48,60"
last="$out/help_segment_left@2x.png"
png -size 80x80 xc:none -fill "$key" -draw "circle 40,40 40,2" \
  -stroke white -strokewidth 6 -fill none -draw "stroke-linecap round path 'M 48,22 L 32,36 L 48,50'" -stroke none \
  -fill none -stroke white -strokewidth 2 -draw "circle 32,64 32,60" -stroke none -fill white -draw "circle 48,64 48,59"

# Tutorial frames, 240 x 160 points: a slide on the left, the remote on the right with the button to
# press lit, a line of text below. frame FILE LIT EFFECT X Y TEXT; LIT is up, do, down, fun or none;
# EFFECT is none, spot, laser or lens at X,Y on the slide.
frame() {
  file=$1 lit=$2 effect=$3 x=$4 y=$5 text=$6
  up=$key do=$key down=$key fun=$key
  case $lit in up) up=$blue ;; do) do=$blue ;; down) down=$blue ;; fun) fun=$blue ;; esac
  f="$work/$file.png"
  convert -size 240x160 xc:'#1E2024' -fill '#F4F6FA' -draw 'rectangle 10,10 150,110' \
    -fill "$blue" -draw 'rectangle 10,10 150,26' \
    -fill "$body" -draw 'rectangle 20,40 120,46' -draw 'rectangle 20,56 100,62' -draw 'rectangle 20,72 130,78' \
    -fill '#FF5A4E' -draw 'rectangle 110,88 120,106' -fill '#2EC27E' -draw 'rectangle 126,80 136,106' "$f"
  case $effect in
    spot) convert "$f" -fill '#000000B4' -draw 'rectangle 10,10 150,110' \
      -fill '#F4F6FAE0' -draw "circle $x,$y $((x + 20)),$y" "$f" ;;
    laser) convert "$f" -fill '#FF3B3060' -draw "circle $x,$y $((x + 8)),$y" \
      -fill '#FF2D20' -draw "circle $x,$y $((x + 4)),$y" "$f" ;;
    lens) convert "$f" -fill white -stroke "$body" -strokewidth 2 -draw "circle $x,$y $((x + 24)),$y" \
      -stroke none -fill "$body" -draw "rectangle $((x - 18)),$((y - 8)) $((x + 18)),$((y - 2))" \
      -draw "rectangle $((x - 14)),$((y + 4)) $((x + 10)),$((y + 10))" "$f" ;;
  esac
  convert "$f" -fill "$body" -draw 'roundrectangle 186,8 226,136 20,20' \
    -fill "$up" -draw 'roundrectangle 196,20 216,36 5,5' -fill "$do" -draw 'circle 206,58 206,46' \
    -fill "$down" -draw 'roundrectangle 196,80 216,96 5,5' -fill "$fun" -draw 'circle 206,116 206,109' \
    -font "$font" -pointsize 12 -fill white -annotate +10+146 "$text" "$f"
}
# gif NAME DELAY FRAMES...: the frames in a loop, each DELAY hundredths of a second.
gif() {
  name=$1 delay=$2
  shift 2
  convert -delay "$delay" -loop 0 "$@" +dither -layers Optimize -colors 32 "$out/$name.gif"
}
still() { convert "$work/$1.png" -strip -define png:exclude-chunks=date,time "PNG32:$out/$2.png"; }

frame i1a none none 0 0 'Welcome to your presenter'
frame i1b up none 0 0 'Welcome to your presenter'
frame i1c do none 0 0 'Welcome to your presenter'
frame i1d down none 0 0 'Welcome to your presenter'
frame i1e fun none 0 0 'Press any button to go on'
gif help_introduce1_en 40 "$work"/i1a.png "$work"/i1b.png "$work"/i1c.png "$work"/i1d.png "$work"/i1e.png
still i1e help_introduce1_end_en
frame i2a up none 0 0 'Page Up: previous slide'
frame i2b do none 0 0 'Do: show the function'
frame i2c down none 0 0 'Page Down: next slide'
frame i2d fun none 0 0 'Fun: next function'
frame i2e none none 0 0 'Press any button to start'
gif help_introduce2_en 80 "$work"/i2a.png "$work"/i2b.png "$work"/i2c.png "$work"/i2d.png "$work"/i2e.png
still i2e help_introduce2_end_en

# A key pressed once, then waited for: NAME LIT TEXT.
press() {
  frame "$1-on" "$2" none 0 0 "$3"
  frame "$1-off" none none 0 0 "$3"
  gif "${1}1_en" 10 "$work/$1-on.png" "$work/$1-off.png"
  gif "${1}2_en" 40 "$work/$1-on.png" "$work/$1-off.png"
}
press help_next down 'Press Page Down'
press help_pre up 'Press Page Up'
press help_fun fun 'Press Fun'

# A function shown while Do is held, then Fun to move on: NAME EFFECT TITLE.
function_steps() {
  n=$1 fx=$2 title=$3
  frame "$n-a" do "$fx" 40 50 "$title: hold Do"
  frame "$n-b" do "$fx" 70 60 "$title: hold Do"
  frame "$n-c" do "$fx" 100 70 "$title: hold Do"
  frame "$n-d" do "$fx" 120 50 "$title: hold Do"
  gif "${n}1_en" 65 "$work/$n-a.png" "$work/$n-b.png" "$work/$n-c.png" "$work/$n-d.png"
  frame "$n-e" none "$fx" 120 50 "$title: release Do"
  gif "${n}12_en" 20 "$work/$n-d.png" "$work/$n-e.png"
  frame "$n-f" none none 0 0 "$title: released"
  gif "${n}2_en" 41 "$work/$n-e.png" "$work/$n-f.png"
  frame "$n-g" fun none 0 0 'Press Fun for the next one'
  gif "${n}22_en" 20 "$work/$n-g.png" "$work/$n-f.png"
}
function_steps help_searchlight spot Spotlight
function_steps help_laser laser Laser
function_steps help_magnify lens Magnifier

frame e1 none none 0 0 'Well done!'
frame e2 do spot 80 60 'You know every button'
gif help_animation_end1_en 111 "$work"/e1.png "$work"/e2.png
gif help_animation_end2_en 101 "$work"/e2.png "$work"/e1.png
frame e3 do none 0 0 'Press Do to finish'
frame e4 up none 0 0 'Page Up plays it again'
gif help_animation_end22_en 20 "$work"/e3.png "$work"/e4.png
