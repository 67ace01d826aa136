#!/usr/bin/env bash
# The web page of real art in headless Chromium: every cell of the screenshot shows the colours
# the document holds for it, in the VGA's colours. Skips, saying why, without Chromium, PIL or
# the corpus.
set -u
build="$1"
render="$build/lvn-render"
corpus="$2/../shared/corpus/ansi"
source "$(dirname "$0")/../check_helpers.sh"

python=/usr/bin/python3
if ! command -v chromium >/dev/null; then echo "skipped: chromium is not installed"; exit 0; fi
if ! "$python" -c 'import PIL' 2>/dev/null; then echo "skipped: python3-pil is missing"; exit 0; fi
if [ ! -d "$corpus" ]; then echo "skipped: no corpus at $corpus"; exit 0; fi

# One piece with iCE colours (bright backgrounds), one that blinks, one made here whose cells
# hold every attribute.
{
  for bg in 0 1 2 3 4 5 6 7; do
    for fg in 0 1 2 3 4 5 6 7; do printf '\e[0;3%d;4%dm\xdb\e[1m\xdb' "$fg" "$bg"; done
    printf '\e[0;5;4%dm \e[1m\xb1\r\n' "$bg"
  done
} >"$work/attributes.ans"
shoot() {  # html png rows
  timeout 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars \
    --user-data-dir="$work/profile" --window-size=640,$((16 * $3)) --screenshot="$2" "$1" \
    >/dev/null 2>&1
}
# Whether the screenshot $1 shows the PNG $2 in every pixel, from its top left corner (a shot
# may be taller than the picture).
same_pixels() {
  "$python" - "$1" "$2" <<'PY'
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
want = Image.open(sys.argv[2]).convert("RGB")
if shot.size[0] != want.size[0] or shot.size[1] < want.size[1]:
    print("sizes", shot.size, want.size)
    sys.exit(1)
a, b = shot.load(), want.load()
bad = [(x, y) for y in range(want.size[1]) for x in range(want.size[0]) if a[x, y] != b[x, y]]
if bad:
    print(len(bad), "pixels differ; first at", bad[:3])
    sys.exit(1)
PY
}
for piece in "$corpus/adv-agency.ans" "$corpus/moeb-mb4k.ans" "$work/attributes.ans"; do
  name="$(basename "$piece" .ans)"
  "$render" --as-pack "$piece" --format bin -o "$work/$name.bin" || { fail "$name: bin"; continue; }
  "$render" --as-pack "$piece" --format html -o "$work/$name.html" || { fail "$name: html"; continue; }
  bright=0
  grep -q 'id="bright" checked' "$work/$name.html" && bright=1
  rows=$(($(stat -c %s "$work/$name.bin") / 160))
  shoot "$work/$name.html" "$work/$name.png" "$rows" || { fail "$name: no screenshot"; continue; }
  "$python" - "$work/$name.bin" "$work/$name.png" "$bright" <<'PY' || fail "$name: cell colours"
import sys
from collections import Counter
from PIL import Image

cells = open(sys.argv[1], "rb").read()
image = Image.open(sys.argv[2]).convert("RGB")
bright = sys.argv[3] == "1"
vga = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
rgb = [((c >> 16) & 255, (c >> 8) & 255, c & 255) for c in vga]
pixels = image.load()
bad = []
for index in range(len(cells) // 2):
    row, column = divmod(index, 80)
    char, attr = cells[2 * index], cells[2 * index + 1]
    fg = rgb[attr & 15]
    bg = rgb[(attr >> 4) & (15 if bright else 7)]
    blinking = attr & 0x80 and not bright
    seen = Counter(pixels[column * 8 + x, row * 16 + y] for x in range(8) for y in range(16))
    colour, count = seen.most_common(1)[0]
    if char in (0, 32, 255) or fg == bg:
        ok = set(seen) == {bg}
    elif char == 0xDB:  # a full block shows only its foreground, or only its background in blink
        ok = set(seen) == {fg} or (blinking and set(seen) <= {fg, bg})
    else:
        ok = colour in (fg, bg) and sum(seen[c] for c in (fg, bg)) >= 0.9 * 128
    if not ok:
        bad.append((row + 1, column + 1, hex(char), hex(attr), dict(seen.most_common(3))))
if bad:
    print(len(bad), "cells differ; first:", bad[:3])
    sys.exit(1)
PY
done
grep -q 'animation:lvn-blink 456.58ms step-end infinite' "$work/attributes.html" ||
  fail "blinking cells animate with 16 frames hidden, 16 shown at 70.086 Hz"

# The page carries the VGA font itself: with no font of the reader's involved, every pixel of
# the screenshot is the PNG's (every glyph the interpreter draws, in several colours; no blink).
{
  for row in 0 1 2 3 4 5 6 7; do
    printf '\e[0;3%d;4%dm' $((row % 8)) $(((row + 3) % 8))
    [ $((row % 2)) -eq 1 ] && printf '\e[1m'
    for i in $(seq 0 31); do
      byte=$((row * 32 + i))
      case $byte in 0 | 7 | 8 | 9 | 10 | 13 | 26 | 27) byte=250 ;; esac
      printf "\\x$(printf %02x "$byte")"
    done
    printf '\r\n'
  done
} >"$work/glyphs.ans"
"$render" --as-pack "$work/glyphs.ans" -o "$work/glyphs.html" &&
  "$render" --as-pack "$work/glyphs.ans" --no-ninth-column -o "$work/glyphs-want.png" ||
  fail "glyphs: render"
grep -q "@font-face{font-family:'lvn-vga';src:url(data:font/ttf;base64," "$work/glyphs.html" ||
  fail "the page does not carry its font"
shoot "$work/glyphs.html" "$work/glyphs-shot.png" 25 || fail "glyphs: no screenshot"
same_pixels "$work/glyphs-shot.png" "$work/glyphs-want.png" || fail "glyphs: the page is not the PNG"

# Scene art brings its own font to the page too: 8 x 8 cells 9 pixels wide (line drawing into
# the ninth column), 8 x 14 cells, and an XBin with a 512-character font of 12 lines; each
# page's screenshot is its PNG, pixel for pixel.
sauce() {  # flags font
  printf '\x1aSAUCE00%-35s%-20s%-20s%-8s' "Glyphs" "" "" "20240101"
  printf '\0\0\0\0\x01\x01\x50\0\x08\0\0\0\0\0\0%b%-22s' "$1" "$2"
}
{ cat "$work/glyphs.ans"; sauce '\x04' 'IBM VGA50'; } >"$work/vga50.ans"
{ cat "$work/glyphs.ans"; sauce '\x02' 'IBM EGA'; } >"$work/ega.ans"
"$python" - "$work/font512.xb" <<'PY'
import random, struct, sys
rng = random.Random(7)
width, height, lines = 40, 6, 12
palette = bytes(rng.randrange(64) for _ in range(48))
font = bytes(rng.randrange(256) for _ in range(512 * lines))
cells = bytes(b for _ in range(width * height) for b in (rng.randrange(256), rng.randrange(256)))
header = b"XBIN\x1a" + struct.pack("<HHBB", width, height, lines, 0x01 | 0x02 | 0x08 | 0x10)
open(sys.argv[1], "wb").write(header + palette + font + cells)
PY
for piece in vga50.ans ega.ans font512.xb; do
  name="${piece%.*}"
  "$render" "$work/$piece" -o "$work/$name.html" && "$render" "$work/$piece" -o "$work/$name-want.png" ||
    { fail "$piece: render"; continue; }
  # Headless Chromium shows less than a small window's height: shoot at least 400 lines, crop.
  size=$("$python" -c 'import sys; from PIL import Image; w, h = Image.open(sys.argv[1]).size; print("%d,%d" % (w, max(h, 400)))' "$work/$name-want.png")
  timeout 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars \
    --user-data-dir="$work/profile" --window-size="$size" --screenshot="$work/$name-shot.png" \
    "$work/$name.html" >/dev/null 2>&1 || { fail "$piece: no screenshot"; continue; }
  same_pixels "$work/$name-shot.png" "$work/$name-want.png" || fail "$piece: the page is not the PNG"
done

# A piece drawn for tall DOS pixels (SAUCE's legacy aspect) is stretched on the page as in the
# PNG: the browser scales the glyphs' outlines, so edges differ by a line here and there.
{ cat "$work/glyphs.ans"; sauce '\x0a' 'IBM VGA'; } >"$work/tall.ans"
"$render" "$work/tall.ans" -o "$work/tall.html" && "$render" "$work/tall.ans" -o "$work/tall-want.png" ||
  fail "tall: render"
timeout 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars \
  --user-data-dir="$work/profile" --window-size=640,400 --screenshot="$work/tall-shot.png" \
  "$work/tall.html" >/dev/null 2>&1 || fail "tall: no screenshot"
"$python" - "$work/tall-shot.png" "$work/tall-want.png" <<'PY' || fail "tall: the page is not stretched as the PNG"
import sys
from PIL import Image
want = Image.open(sys.argv[2]).convert("RGB")
shot = Image.open(sys.argv[1]).convert("RGB")
def last_line(image):
    pixels = image.load()
    return max(y for y in range(image.size[1]) if any(pixels[x, y] != (0, 0, 0) for x in range(64)))
a, b = shot.crop((0, 0) + want.size).load(), want.load()
same = sum(a[x, y] == b[x, y] for y in range(want.size[1]) for x in range(want.size[0]))
share = same / (want.size[0] * want.size[1])
if abs(last_line(shot) - last_line(want)) > 1 or share < 0.85:
    print("last lines", last_line(shot), last_line(want), "identical", share)
    sys.exit(1)
PY

finish html_page
