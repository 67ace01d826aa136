#!/usr/bin/env bash
# lvn-render --format png beside Debian's ansilove on every corpus piece, whole processes, in one
# run: prints the time per file of each and the ratio, then compares the colours cell by cell
# where both lay a file out the same way (80 columns, the same number of rows).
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

# Wall and CPU (user + system) seconds of one command, added to the named totals.
timed() {  # wall_total cpu_total command...
  local wall_var=$1 cpu_var=$2
  shift 2
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$@"
  read -r wall user sys <"$work/time"
  printf -v "$wall_var" '%s' "$(awk -v a="${!wall_var}" -v b="$wall" 'BEGIN { print a + b }')"
  printf -v "$cpu_var" '%s' "$(awk -v a="${!cpu_var}" -v b="$user" -v c="$sys" 'BEGIN { print a + b + c }')"
}
ours_loop() { for f in "${files[@]}"; do "$build/lvn-render" "$f" --format png -o "$work/ours.png"; done; }
theirs_loop() { for f in "${files[@]}"; do ansilove -q -o "$work/theirs.png" "$f" >/dev/null 2>&1 || true; done; }
export -f ours_loop theirs_loop
export build work
ours_wall=0 ours_cpu=0 theirs_wall=0 theirs_cpu=0 batch_wall=0 batch_cpu=0
for _ in $(seq $rounds); do
  timed batch_wall batch_cpu "$build/lvn-render" "${files[@]}" --format png -o "$work/batch/"
  timed ours_wall ours_cpu bash -c "files=(\"$corpus\"/*); ours_loop"
  timed theirs_wall theirs_cpu bash -c "files=(\"$corpus\"/*); theirs_loop"
done
awk -v bw="$batch_wall" -v bc="$batch_cpu" -v ow="$ours_wall" -v oc="$ours_cpu" -v tw="$theirs_wall" -v tc="$theirs_cpu" \
    -v n=$((count * rounds)) -v files="$count" -v rounds="$rounds" 'BEGIN {
  printf "per file (%d files x %d rounds, one process each):\n", files, rounds
  printf "  wall: lvn-render %.2f ms, ansilove %.2f ms, %.1fx faster\n", ow / n * 1e3, tw / n * 1e3, tw / ow
  printf "  CPU:  lvn-render %.2f ms, ansilove %.2f ms, %.1fx less\n", oc / n * 1e3, tc / n * 1e3, tc / oc
  printf "all files in one lvn-render call: %.0f files per second (wall), %.0f per CPU second;\n", n / bw, n / bc
  printf "  %.1fx the files per second of one ansilove process per file (wall), %.1fx (CPU)\n", (n / bw) / (n / tw), (n / bc) / (n / tc) }'

for f in "${files[@]}"; do
  name=$(basename "$f")
  "$build/lvn-render" "$f" --format bin -o "$work/$name.bin"
  "$build/lvn-render" "$f" --format png --no-ninth-column -o "$work/$name.ours.png"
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
