#!/usr/bin/env bash
# The update prompt at start-up over the spotlight's preview, on the X display: Clikora.exe started
# with an installed 1.0.9, the automatic check on and not the first run, its update service a loopback
# HTTP proxy (http_proxy) that answers 9.9.9. While the prompt is open it lies above the preview in the
# X stacking order and its caption and close cross show on the display (pixels, PNG saved); closed
# with its cross, the preview lies above the main window again. Usage: prompt_stacking_test.sh
# FOLDER_OF_CLIKORA [FOLDER_FOR_THE_PNG]; needs DISPLAY, as under cmake/wine-session.sh.
set -u
bin=$1
shots=${2:-$bin}
. "$(dirname "$0")/display-test-common.sh"
display_test_setup prompt_stacking_test "$bin" "$@" -- wine wineserver winepath xdotool xwininfo import python3
mkdir -p "$shots"

work=$(mktemp -d)
pid= service=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$service" ] && kill "$service" 2>/dev/null && wait "$service" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- windows:"; xwininfo -root -children | grep -i 'clikora'
  echo "--- program output:"; cat "$work/out.txt"
  echo "--- service:"; cat "$work/requests.txt" "$work/service.txt" 2>/dev/null
  exit 1
}
for f in Clikora.exe ImgRes.zip CrashRpt1403.dll Hook.dll; do cp "$bin/$f" "$work/" || exit 1; done
printf '1.0.9\r\n' >"$work/SetupVersion.txt"
# Fully dark outside the hole: where the preview lies on top, the display is black.
printf '[UpdateVersion]\r\nIsCheckUpdate=1\r\nIsFirstRun=0\r\n[FunSet_Searchlight]\r\nAlphaVal=255\r\n' >"$work/config.ini"

# The update service, reached through the proxy whatever host the program asks.
python3 - "$work" >"$work/service.txt" 2>&1 <<'PY' &
import http.server, json, os, sys
work = sys.argv[1]
answer = json.dumps({"app_version": "9.9.9",
                     "app_download_url": "http://update.invalid/Presenter.zip"}).encode()
class Service(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(os.path.join(work, "requests.txt"), "a") as log:
            log.write(self.path + "\n")
        found = "/MPAPI/System/CheckUpdate" in self.path
        body = answer if found else b"not found"
        self.send_response(200 if found else 404)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Service)
with open(os.path.join(work, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(work, "port.tmp"), os.path.join(work, "port.txt"))
server.serve_forever()
PY
service=$!
for _ in $(seq 1 200); do [ -s "$work/port.txt" ] && break; sleep 0.05; done
[ -s "$work/port.txt" ] || fail "the update service did not start"

# A proxy setting of the machine must not send the program elsewhere.
env -u no_proxy -u NO_PROXY http_proxy="http://127.0.0.1:$(cat "$work/port.txt")" wine "$work/Clikora.exe" >"$work/out.txt" 2>&1 &
pid=$!

# The program's windows by size: the main window 850 x 640, the prompt 522 x 300, the preview 595 x 220.
windows() { xwininfo -root -children | grep -i 'clikora\.exe'; }
window_of() { windows | awk -v size="$1" '$0 ~ size {print $1; exit}'; }
viewable() { [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'; }
# The first of the two in the stack, from the top down: "a", "b" or nothing.
upper() { xwininfo -root -children | awk -v a="$1" -v b="$2" '$1 == a {print "a"; exit} $1 == b {print "b"; exit}'; }
pixel() { import -window root -depth 8 -crop "1x1+$1+$2" txt:- 2>/dev/null | awk 'NR==2 {print $3}'; }

main= prompt=
for _ in $(seq 1 600); do
  main=$(window_of 850x640)
  prompt=$(window_of 522x300)
  viewable "$main" && viewable "$prompt" && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  sleep 0.1
done
viewable "$main" && viewable "$prompt" || fail "the main window or the prompt never showed"
read -r mx my < <(origin "$main")
read -r px py < <(origin "$prompt")

# The preview is made late, on the main window's first loop turns: first put at the main window's
# top-left plus (250, 140), with no size, then shaped by a message posted right after. Once it sits
# there, a hover on the prompt's cross that shows on the display was handled after that message.
layer=
for _ in $(seq 1 300); do
  layer=$(windows | awk -v at="+$((mx + 250))+$((my + 140))" 'index($0, at "  ") {print $1; exit}')
  [ -n "$layer" ] && break
  sleep 0.1
done
[ -n "$layer" ] || fail "the preview was never made"
# The cross "x" of the prompt's skin at (482, 10)-(512, 40): light grey, white under the pointer.
cross() { import -window root -depth 8 -crop "30x30+$((px + 482))+$((py + 10))" txt:- 2>/dev/null; }
xdotool mousemove "$((px + 497))" "$((py + 25))"
for _ in $(seq 1 100); do
  cross | grep -qi '#FFFFFF ' && break
  sleep 0.1
done

failures=0
check() { "$@" || { echo "FAIL: $*"; failures=$((failures + 1)); }; }
size_of() { xwininfo -id "$1" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w "x" h}'; }
# Wine keeps a window of no size on the display as one pixel: only the shown preview can cover.
prompt_on_top() {
  viewable "$layer" && [ "$(size_of "$layer")" != 1x1 ] && [ "$(upper "$prompt" "$layer")" != a ] && return 1
  return 0
}
cross_shows() { cross | grep -qi '#FFFFFF '; }
# The caption: white text of the prompt's skin on its background, #262A30.
caption_shows() {
  local strip
  strip=$(import -window root -depth 8 -crop "450x32+$((px + 20))+$((py + 14))" txt:- 2>/dev/null)
  grep -qi '#FFFFFF ' <<<"$strip" && grep -qi '#262A30 ' <<<"$strip"
}
check prompt_on_top
check cross_shows
check caption_shows
import -window root "$shots/prompt_stacking_open.png"
[ "$failures" -eq 0 ] || fail "the prompt is covered (picture: $shots/prompt_stacking_open.png)"

# Closed with its cross, the prompt goes and the preview lies above the main window again, dark.
xdotool click 1
preview_back() {
  viewable "$prompt" && return 1
  viewable "$layer" && [ "$(upper "$layer" "$main")" = a ] || return 1
  [ "$(pixel $((mx + 270)) $((my + 160)))" = "#000000" ]
}
for _ in $(seq 1 100); do
  preview_back && break
  sleep 0.1
done
import -window root "$shots/prompt_stacking_closed.png"
preview_back || fail "after the prompt closed the preview is not above the main window"
echo "the prompt stays above the preview"
