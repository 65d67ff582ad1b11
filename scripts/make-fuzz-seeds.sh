#!/usr/bin/env bash
# Writes the seed inputs of the picture, interface-resource and H.264 parameter-set fuzz targets into
# fuzz/corpus/<target>/: small pictures of each kind the kit reads (ImageMagick), interface files of
# the shapes the loader meets, and parameter sets written bit by bit. Run again only when they change;
# the results are kept.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)

pictures=$top/fuzz/corpus/picture
rm -rf "$pictures"
mkdir -p "$pictures"
# The last argument is the file written.
img() { convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "${!#}"; }
img -size 12x8 gradient:red-blue "PNG32:$pictures/rgba.png"
img -size 9x5 xc:'#336699' "PNG8:$pictures/palette.png"
img -size 16x16 gradient:white-black -colorspace Gray "PNG:$pictures/gray.png"
img -size 16x8 gradient:yellow-green -quality 80 "JPEG:$pictures/baseline.jpg"
img -size 24x16 gradient:red-blue -interlace JPEG -quality 70 "JPEG:$pictures/progressive.jpg"
img -size 8x8 xc:cyan -colorspace CMYK -quality 90 "JPEG:$pictures/cmyk.jpg"
img -size 10x6 xc:red "GIF:$pictures/still.gif"
img -delay 5 -size 6x6 xc:red -size 6x6 xc:blue -loop 0 "GIF:$pictures/animated.gif"

interfaces=$top/fuzz/corpus/interface
rm -rf "$interfaces"
mkdir -p "$interfaces"
cat >"$interfaces/whole.json" <<'JSON'
{"connections": "root", "objects": [{"class": "FuzzPanel", "frame": [0, 0, 300, 200], "subviews": [
  {"class": "Slider", "frame": [20, 150, 200, 20], "min": 0, "max": 10, "value": 5, "outlet": "slider", "action": "slid"},
  {"class": "TextField", "frame": [20, 110, 200, 24], "outlet": "field"},
  {"class": "Button", "frame": [20, 70, 80, 24], "title": "Go", "outlet": "button", "action": "pressed",
   "constraints": [{"attribute": "width", "constant": 120, "outlet": "width"}]}]}]}
JSON
cat >"$interfaces/owner.json" <<'JSON'
{"objects": [{"class": "View", "frame": [0, 0, 300, 200], "clips": true, "cornerRadius": 4, "background": [10, 20, 30], "subviews": [
  {"class": "Slider", "cell": "SliderCell", "outlet": "slider", "action": "slid"},
  {"class": "Label", "string": "Label", "font": ["System-Bold", 13], "alignment": "center", "outlet": "field"},
  {"class": "FlatButton", "type": "toggle", "imagePosition": "only", "image": "x", "outlet": "button", "action": "pressed",
   "constraints": [{"attribute": "height", "constant": 20, "outlet": "width"}, {"attribute": "leading", "constant": 4}]},
  {"class": "ImageView", "scaling": "fit", "imageName": "y", "pin": "edges", "hidden": true},
  {"class": "TableView", "rowHeight": 30}, {"class": "ScrollView"}, {"class": "ComboBox"},
  {"class": "SearchField", "cell": "SearchFieldCell"}, {"class": "TextView", "string": "text", "editable": false}]}]}
JSON
cat >"$interfaces/swapped.json" <<'JSON'
{"connections": "root", "objects": [{"class": "FuzzPanel", "subviews": [
  {"class": "Slider", "outlet": "slider", "action": "pressed"}, {"class": "TextField", "outlet": "field"},
  {"class": "Button", "outlet": "button", "action": "slid", "constraints": [{"attribute": "width", "outlet": "width"}]}]}]}
JSON
cat >"$interfaces/item.json" <<'JSON'
{"item": "CollectionViewItem", "objects": [{"class": "View", "frame": [0, 0, 90, 60]}]}
JSON

# The same panel with one value of the wrong kind in one place: every other kind where a text, flag,
# number, list or object belongs, numbers their field cannot hold, lists of the wrong length.
python3 - "$interfaces" <<'PY'
import json, sys

folder = sys.argv[1]
def panel():
    constraint = {"attribute": "width", "constant": 120, "outlet": "width"}
    slider = {"class": "Slider", "min": 0, "max": 10, "value": 5, "outlet": "slider", "action": "slid"}
    field = {"class": "TextField", "outlet": "field"}
    button = {"class": "Button", "frame": [20, 70, 80, 24], "tag": 7, "outlet": "button", "action": "pressed",
              "constraints": [constraint]}
    root = {"class": "FuzzPanel", "frame": [0, 0, 300, 200], "subviews": [slider, field, button]}
    doc = {"connections": "root", "objects": [root]}
    return doc, {"file": doc, "slider": slider, "field": field, "button": button, "constraint": constraint}

fields = {
    "file": {"objects": "list", "connections": "text", "item": "text"},
    "slider": {"cell": "text", "min": "number", "max": "number", "value": "number"},
    "field": {"string": "text", "placeholder": "text", "editable": "flag", "textColor": "colour",
              "fieldBackground": "colour"},
    "button": {"class": "text", "frame": "rectangle", "subviews": "list", "constraints": "list", "outlet": "text",
               "action": "text", "tag": "whole", "identifier": "text", "hidden": "flag", "pin": "text",
               "clips": "flag", "background": "colour", "cornerRadius": "number", "font": "font",
               "alignment": "text", "enabled": "flag", "title": "text", "image": "text",
               "alternateImage": "text", "bordered": "flag", "type": "text", "imagePosition": "text",
               "imageName": "text", "scaling": "text", "rowHeight": "number"},
    "constraint": {"attribute": "text", "constant": "number", "outlet": "text"},
}
kinds = {"number": 5, "text": "x", "list": [1], "null": None, "object": {}, "flag": True}
fitting = {"number": {"number", "whole"}, "text": {"text"}, "list": {"list"}, "flag": {"flag"}}
beyond = {
    "whole": {"huge": 1e300, "fraction": 7.5, "past-int64": 9223372036854775808, "below-int64": -1e19},
    "colour": {"above-255": [300, 0, 0], "negative": [-1, 0, 0], "text-in": [0, "a", 0], "short": [0, 0],
               "long": [0, 0, 0, 0, 0]},
    "rectangle": {"short": [0, 0, 1], "null-in": [0, 0, 1, None]},
    "font": {"short": ["System"], "swapped": [13, "System"]},
}

def write(name, text):
    with open(f"{folder}/{name}.json", "w") as out:
        out.write(text)

for place, keys in fields.items():
    for key, kind in keys.items():
        values = {k: v for k, v in kinds.items() if kind not in fitting.get(k, set())}
        values.update(beyond.get(kind, {}))
        for label, value in values.items():
            doc, nodes = panel()
            nodes[place][key] = value
            write(f"{place}-{key}-{label}", json.dumps(doc))
# Where an object belongs: the file itself, a top object, a subview, a constraint.
for label, value in kinds.items():
    if label == "object":
        continue
    write(f"root-{label}", json.dumps(value))
    for place, into in (("objects", lambda d, n: d["objects"]), ("subviews", lambda d, n: d["objects"][0]["subviews"]),
                        ("constraints", lambda d, n: n["button"]["constraints"])):
        doc, nodes = panel()
        into(doc, nodes).append(value)
        write(f"{place}-entry-{label}", json.dumps(doc))
PY

sets=$top/fuzz/corpus/h264_parameter_sets
rm -rf "$sets"
mkdir -p "$sets"
python3 - "$sets" <<'PY'
import sys

class Bits:
    def __init__(self): self.bits = []
    def u(self, n, v): self.bits += [(v >> (n - 1 - i)) & 1 for i in range(n)]
    def ue(self, v):
        v += 1
        n = v.bit_length()
        self.u(n - 1, 0)
        self.u(n, v)
    def se(self, v): self.ue(2 * v - 1 if v > 0 else -2 * v)
    def bytes(self):
        b = self.bits + [1]
        b += [0] * (-len(b) % 8)
        return bytes(int("".join(map(str, b[i:i + 8])), 2) for i in range(0, len(b), 8))

def sps(profile, width_mbs, height_units, chroma=1, crop=None, order=2, frame_mbs_only=1, scaling=False):
    w = Bits()
    w.u(8, profile); w.u(8, 0); w.u(8, 30); w.ue(0)
    if profile in (100, 110, 122, 244):
        w.ue(chroma)
        if chroma == 3: w.u(1, 0)
        w.ue(0); w.ue(0); w.u(1, 0)
        w.u(1, 1 if scaling else 0)
        if scaling:
            for i in range(8):
                w.u(1, 1 if i == 0 else 0)
                if i == 0:
                    for _ in range(16): w.se(1)
    w.ue(0); w.ue(order)
    if order == 0: w.ue(2)
    if order == 1:
        w.u(1, 0); w.se(0); w.se(0); w.ue(2); w.se(1); w.se(-1)
    w.ue(1); w.u(1, 0)
    w.ue(width_mbs - 1); w.ue(height_units - 1)
    w.u(1, frame_mbs_only)
    if not frame_mbs_only: w.u(1, 0)
    w.u(1, 1)
    w.u(1, 1 if crop else 0)
    if crop:
        for c in crop: w.ue(c)
    w.u(1, 0)
    return bytes([0x67]) + w.bytes()

pps = bytes([0x68, 0xCE, 0x3C, 0x80])
cases = {
    "baseline_320x240": (4, [sps(66, 20, 15), pps]),
    "high_1920x1080_cropped": (4, [sps(100, 120, 68, crop=(0, 0, 0, 4)), pps]),
    "high_444_scaling": (2, [sps(244, 4, 4, chroma=3, scaling=True), pps, pps]),
    "main_fields_order0": (1, [sps(77, 45, 18, order=0, frame_mbs_only=0), pps]),
    "order1": (4, [sps(66, 2, 2, order=1), pps]),
}
for name, (length, units) in cases.items():
    data = bytes([length]) + b"".join(bytes([len(u)]) + u for u in units)
    open(f"{sys.argv[1]}/{name}", "wb").write(data)
PY
