#!/usr/bin/env bash
# lvn-render --format png beside Debian's ansilove (-S: SAUCE chooses its options) on every
# corpus piece, in one run: total bytes for the same pixels (8-pixel cells beside ansilove's
# default, 9-pixel cells beside ansilove -b 9); files per second of a whole batch, like beside
# like: one lvn-render -j 1 call beside one ansilove after another, lvn-render -j 2 beside
# xargs -P 2 ansilove, and lvn-render's default (one process per processor) beside one ansilove
# after another; and of one process per file; wall and CPU, with the ratios; then compares the colours cell by cell where both lay a file out the
# same way (80 columns, the same number of rows).
# Needs ansilove and python3-pil. Usage: bench/png_vs_ansilove.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
corpus="$source_dir/../shared/corpus/ansi"
[ -d "$corpus" ] || { echo "skipping: $corpus is missing"; exit 0; }
command -v ansilove >/dev/null || { echo "skipping: ansilove is missing (apt-get install ansilove)"; exit 0; }
/usr/bin/python3 -c "import PIL" 2>/dev/null || { echo "skipping: python3-pil is missing"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=("$corpus"/*)
count=${#files[@]}
rounds=3

# Bytes: each program's files, summed over the pieces both of them wrote.
mkdir -p "$work/a8" "$work/a9"
"$build/lvn-render" "${files[@]}" --format png --no-ninth-column -o "$work/l8/"
"$build/lvn-render" "${files[@]}" --format png -o "$work/l9/"
"$build/lvn-render" "${files[@]}" --format png --optimize -o "$work/l9o/"
for f in "${files[@]}"; do
  name=$(basename "$f")
  ansilove -q -S -o "$work/a8/${name%.*}.png" "$f" >/dev/null 2>&1 || true
  ansilove -q -S -b 9 -o "$work/a9/${name%.*}.png" "$f" >/dev/null 2>&1 || true
done
total() {  # DIR OTHER_DIR: bytes of DIR's files that OTHER_DIR has too
  local sum=0 f
  for f in "$1"/*.png; do
    [ -s "$2/$(basename "$f")" ] && sum=$((sum + $(stat -c %s "$f")))
  done
  echo "$sum"
}
l8=$(total "$work/l8" "$work/a8") a8=$(total "$work/a8" "$work/l8")
l9=$(total "$work/l9" "$work/a9") a9=$(total "$work/a9" "$work/l9")
l9o=$(total "$work/l9o" "$work/a9")
both=$(for f in "$work"/a9/*.png; do [ -s "$f" ] && echo; done | wc -l)
awk -v l8="$l8" -v a8="$a8" -v l9="$l9" -v a9="$a9" -v l9o="$l9o" -v both="$both" 'BEGIN {
  printf "PNG bytes, the %d pieces both wrote:\n", both
  printf "  8-pixel cells: lvn-render %d, ansilove %d, ratio %.3f\n", l8, a8, l8 / a8
  printf "  9-pixel cells: lvn-render %d, ansilove %d, ratio %.3f\n", l9, a9, l9 / a9
  printf "  9-pixel cells, lvn-render --optimize: %d, ratio %.3f\n", l9o, l9o / a9 }'

# Wall and CPU (user + system, children included) seconds of one command, added to the totals.
timed() {  # wall_total cpu_total command...
  local wall_var=$1 cpu_var=$2
  shift 2
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>&1 || true
  read -r wall user sys <"$work/time"
  printf -v "$wall_var" '%s' "$(awk -v a="${!wall_var}" -v b="$wall" 'BEGIN { print a + b }')"
  printf -v "$cpu_var" '%s' "$(awk -v a="${!cpu_var}" -v b="$user" -v c="$sys" 'BEGIN { print a + b + c }')"
}
ours_loop() { for f in "$corpus"/*; do "$build/lvn-render" "$f" --format png -o "$work/ours.png"; done; }
theirs_loop() { for f in "$corpus"/*; do ansilove -q -S -o "$work/theirs.png" "$f" >/dev/null 2>&1 || true; done; }
export -f ours_loop theirs_loop
export build work corpus
ours_wall=0 ours_cpu=0 theirs_wall=0 theirs_cpu=0
batch_wall=0 batch_cpu=0 xargs_wall=0 xargs_cpu=0
one_wall=0 one_cpu=0 seq_wall=0 seq_cpu=0 all_wall=0 all_cpu=0
# ansilove writes FILE.png beside FILE: copies, so that no shell per file is timed.
mkdir -p "$work/copies"
cp "${files[@]}" "$work/copies/"
copies=("$work"/copies/*)
for _ in $(seq $rounds); do
  timed one_wall one_cpu "$build/lvn-render" "${files[@]}" --format png -j 1 -o "$work/batch/"
  timed seq_wall seq_cpu sh -c 'for f in "$@"; do ansilove -q -S "$f"; done' sh "${copies[@]}"
  timed batch_wall batch_cpu "$build/lvn-render" "${files[@]}" --format png -j 2 -o "$work/batch/"
  timed xargs_wall xargs_cpu sh -c 'printf "%s\0" "$@" | xargs -0 -n 1 -P 2 ansilove -q -S' sh "${copies[@]}"
  timed all_wall all_cpu "$build/lvn-render" "${files[@]}" --format png -o "$work/batch/"
  timed ours_wall ours_cpu bash -c ours_loop
  timed theirs_wall theirs_cpu bash -c theirs_loop
done
awk -v bw="$batch_wall" -v bc="$batch_cpu" -v xw="$xargs_wall" -v xc="$xargs_cpu" \
    -v ow="$ours_wall" -v oc="$ours_cpu" -v tw="$theirs_wall" -v tc="$theirs_cpu" \
    -v jw="$one_wall" -v jc="$one_cpu" -v sw="$seq_wall" -v sc="$seq_cpu" \
    -v aw="$all_wall" -v ac="$all_cpu" -v cpus="$(nproc)" \
    -v n=$((count * rounds)) -v files="$count" -v rounds="$rounds" 'BEGIN {
  printf "batch (%d files x %d rounds), lvn-render -j 1 beside one ansilove -S after another:\n", files, rounds
  printf "  wall: %.0f files/s beside %.0f, %.1fx\n", n / jw, n / sw, sw / jw
  printf "  CPU:  %.0f files per CPU second beside %.0f, %.1fx\n", n / jc, n / sc, sc / jc
  printf "batch, lvn-render -j 2 beside xargs -P 2 ansilove -S:\n"
  printf "  wall: %.0f files/s beside %.0f, %.1fx\n", n / bw, n / xw, xw / bw
  printf "  CPU:  %.0f files per CPU second beside %.0f, %.1fx\n", n / bc, n / xc, xc / bc
  printf "batch, lvn-render by default (all %d processors) beside one ansilove -S after another:\n", cpus
  printf "  wall: %.0f files/s beside %.0f, %.1fx\n", n / aw, n / sw, sw / aw
  printf "one process per file:\n"
  printf "  wall: lvn-render %.2f ms, ansilove %.2f ms, %.1fx faster\n", ow / n * 1e3, tw / n * 1e3, tw / ow
  printf "  CPU:  lvn-render %.2f ms, ansilove %.2f ms, %.1fx less\n", oc / n * 1e3, tc / n * 1e3, tc / oc }'

for f in "${files[@]}"; do
  name=$(basename "$f")
  "$build/lvn-render" "$f" --format bin -o "$work/$name.bin"
  cp "$work/l8/${name%.*}.png" "$work/$name.ours.png"
  ansilove -q -o "$work/$name.theirs.png" "$f" >/dev/null 2>&1 || true
done
/usr/bin/python3 - "$work" "${files[@]}" <<'PY'
import os, re, sys
from PIL import Image

# Files both programs lay out alike: lines the viewer's loader reads whole (255 bytes at most)
# and no cursor movement up, to a position, or saved and restored, nor screen clears.
def plain(path):
    data = open(path, "rb").read().split(b"\x1a")[0]
    if any(len(line.rstrip(b"\r")) > 255 for line in data.split(b"\n")):
        return False
    return re.search(rb"\x1b\[[0-9;]*[AHfsuJ]", data) is None
work, files = sys.argv[1], sys.argv[2:]
# The VGA's power-on text colours.
palette = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
def rgb(c): return ((c >> 16) & 255, (c >> 8) & 255, c & 255)
same_layout = agreeing = 0
for path in files:
    name = os.path.basename(path)
    if not plain(path):
        print(f"{name:40s} cursor movement or long lines: laid out differently"); continue
    cells = open(f"{work}/{name}.bin", "rb").read()
    ours = Image.open(f"{work}/{name}.ours.png").convert("RGB")
    try:
        theirs = Image.open(f"{work}/{name}.theirs.png").convert("RGB")
    except OSError:
        print(f"{name:40s} ansilove wrote nothing"); continue
    rows = len(cells) // 160
    their_rows = theirs.height // 16
    # The viewer's document has at least 25 rows; ansilove draws only the rows the file has.
    if theirs.width == 640 and rows == 25 and their_rows < 25:
        rows = their_rows
    if theirs.width != 640 or their_rows != rows:
        print(f"{name:40s} laid out differently: ansilove {theirs.width // 8} x {their_rows}, lvn 80 x {rows}")
        continue
    same_layout += 1
    bad = 0
    op, tp = ours.load(), theirs.load()
    for r in range(rows):
        for c in range(80):
            a = cells[r * 160 + 2 * c + 1]
            allowed = {rgb(palette[a & 15]), rgb(palette[(a >> 4) & 7])}
            for y in range(r * 16, r * 16 + 16):
                if any(tp[x, y] not in allowed or op[x, y] not in allowed for x in range(c * 8, c * 8 + 8)):
                    bad += 1
                    break
    agreeing += bad == 0
    print(f"{name:40s} {rows:5d} rows, cells whose colours differ: {bad}")
print(f"{same_layout} files laid out the same way; colours agree in every cell of {agreeing} of them")
PY
