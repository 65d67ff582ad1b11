#!/usr/bin/env bash
# The spotlight's preview window over the main window, clicked with the real mouse of the X display
# (XTest through xdotool): after the click that activates the main window, after sub-tab switches and
# after a click on the page, the preview lies on top on the display (X stacking order) and darkens
# what it covers (pixels). Usage: preview_stacking_test.sh FOLDER_OF_CLIKORASIM; needs DISPLAY, as
# under cmake/wine-session.sh.
set -u
bin=$1
. "$(dirname "$0")/display-test-common.sh"
display_test_setup preview_stacking_test "$bin" "$@" -- wine wineserver xdotool xwininfo import

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for f in ClikoraSim.exe ImgRes.zip CrashRpt1403.dll Hook.dll; do cp "$bin/$f" "$work/" || exit 1; done
printf 'link presenter\n' >"$work/sim.txt"
# Fully dark outside the hole: where the preview lies on top, the display is black.
printf '[UpdateVersion]\r\nIsFirstRun=1\r\n[FunSet_Searchlight]\r\nAlphaVal=255\r\n[FunSet_Zoom]\r\nAlphaVal=255\r\n' >"$work/config.ini"

CLIKORA_SIM_SCRIPT=$(winepath -w "$work/sim.txt") wine "$work/ClikoraSim.exe" >"$work/out.txt" 2>&1 &
pid=$!

# The windows of the program by size: the main window 850 x 640, the preview 595 x 220.
window_of() { xwininfo -root -children | awk -v size="$1" '$0 ~ size && /clikorasim/ {print $1; exit}'; }
main= layer=
for _ in $(seq 1 400); do
  main=$(window_of 850x640)
  layer=$(window_of 595x220)
  [ -n "$main" ] && [ -n "$layer" ] && break
  sleep 0.1
done
[ -n "$main" ] && [ -n "$layer" ] || { echo "FAIL: the main window or its preview never showed"; exit 1; }
read -r x y < <(xwininfo -id "$main" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')

failures=0
# xwininfo lists the root's children from the top of the stack down.
preview_on_top() {
  local step=$1 order pixel
  # The display settles after the click; waited for, not slept through.
  for _ in $(seq 1 30); do
    order=$(xwininfo -root -children | awk -v a="$main" -v b="$layer" '$1 == a {print "main"; exit} $1 == b {print "layer"; exit}')
    pixel=$(import -window root -crop "1x1+$((x + 270))+$((y + 160))" txt:- 2>/dev/null | awk 'NR==2 {print $3}')
    [ "$order" = layer ] && [[ "$pixel" =~ ^#0+$ ]] && return 0
    sleep 0.05
  done
  echo "FAIL after $step: on top is the $order; the display shows $pixel where the preview lies"
  failures=$((failures + 1))
}
click() { xdotool mousemove "$((x + $1))" "$((y + $2))" click 1; }

# Until the settings tab shows, the program may still be busy starting.
for _ in $(seq 1 100); do
  click 254 93
  xwininfo -id "$layer" | grep -q "Map State: IsViewable" && break
  sleep 0.1
done
preview_on_top "the click on the settings tab"
click 125 258 # magnifier
preview_on_top "the switch to the magnifier"
click 125 162 # spotlight
preview_on_top "the switch back to the spotlight"
click 600 560 # the page, away from any control
preview_on_top "a click on the page"
[ "$failures" -eq 0 ] && echo "preview stays on top" || exit 1
