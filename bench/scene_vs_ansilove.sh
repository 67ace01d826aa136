#!/usr/bin/env bash
# Scene art beside Debian's ansilove: every file rendered by `lvn-render --format png` and by
# `ansilove -S` (which honours SAUCE); prints, file by file, both picture sizes and the share
# of identical pixels, then how many files have the same size and at least 99% identical
# pixels, and the time per file of each program (whole processes, side by side in one run).
# Needs ansilove and python3-pil.
# Usage: bench/scene_vs_ansilove.sh [BUILD_DIR] [FILE_OR_DIR...]  (default: the shared corpus)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
source_dir=$(cd "$(dirname "$0")/.." && pwd)
inputs=("$@")
[ ${#inputs[@]} -gt 0 ] || inputs=("$source_dir/../shared/corpus/ansi")
command -v ansilove >/dev/null || { echo "skipping: ansilove is missing (apt-get install ansilove)"; exit 0; }
/usr/bin/python3 -c "import PIL" 2>/dev/null || { echo "skipping: python3-pil is missing"; exit 0; }
files=()
for input in "${inputs[@]}"; do
  if [ -d "$input" ]; then
    for f in "$input"/*; do [ -f "$f" ] && files+=("$f"); done
  elif [ -f "$input" ]; then
    files+=("$input")
  fi
done
[ ${#files[@]} -gt 0 ] || { echo "skipping: no files in ${inputs[*]}"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/ours" "$work/theirs"

start=$(date +%s.%N)
for i in "${!files[@]}"; do
  "$build/lvn-render" "${files[$i]}" --format png -o "$work/ours/$i.png" 2>"$work/ours/$i.err" || true
done
mid=$(date +%s.%N)
for i in "${!files[@]}"; do
  ansilove -S -q -o "$work/theirs/$i.png" "${files[$i]}" >/dev/null 2>&1 || true
done
end=$(date +%s.%N)
mkdir "$work/batch"
batch_start=$(date +%s.%N)
"$build/lvn-render" "${files[@]}" --format png -j 1 -o "$work/batch/" 2>/dev/null || true
batch_end=$(date +%s.%N)
"$build/lvn-render" "${files[@]}" --format png -o "$work/batch/" 2>/dev/null || true
all_end=$(date +%s.%N)

/usr/bin/python3 - "$work" "$start" "$mid" "$end" "$batch_start" "$batch_end" "$all_end" "$(nproc)" "${files[@]}" <<'PY'
import os, sys
from PIL import Image, ImageChops
work, start, mid, end, bstart, bend, aend = sys.argv[1], *map(float, sys.argv[2:8])
cpus = sys.argv[8]
files = sys.argv[9:]
same_size = agreeing = 0
for i, path in enumerate(files):
    name = os.path.basename(path)[:40]
    try:
        ours = Image.open(f"{work}/ours/{i}.png").convert("RGB")
    except OSError:
        err = open(f"{work}/ours/{i}.err").read().strip()
        print(f"{name:40s} lvn-render failed: {err[:100]}"); continue
    try:
        theirs = Image.open(f"{work}/theirs/{i}.png").convert("RGB")
    except OSError:
        print(f"{name:40s} ansilove wrote nothing"); continue
    if ours.size != theirs.size:
        print(f"{name:40s} size differs: lvn {ours.size[0]}x{ours.size[1]}, ansilove {theirs.size[0]}x{theirs.size[1]}")
        continue
    same_size += 1
    diff = ImageChops.difference(ours, theirs).convert("L").point(lambda v: 255 if v else 0)
    differing = diff.histogram()[255]
    share = 100.0 * (1 - differing / (ours.size[0] * ours.size[1]))
    agreeing += share >= 99.0
    print(f"{name:40s} {ours.size[0]}x{ours.size[1]}  identical pixels {share:7.3f}%")
n = len(files)
print(f"same size as ansilove -S: {same_size} of {n}; same size and >= 99% identical pixels: {agreeing} of {n} ({100.0 * agreeing / n:.1f}%)")
ours_t, theirs_t, batch_t = mid - start, end - mid, bend - bstart
print(f"per file, one process each: lvn-render {1e3 * ours_t / n:.2f} ms, ansilove {1e3 * theirs_t / n:.2f} ms: {theirs_t / ours_t:.1f}x")
print(f"all files in one lvn-render -j 1 call: {1e3 * batch_t / n:.2f} ms a file: {theirs_t / batch_t:.1f}x ansilove's one process per file, one after another")
all_t = aend - bend
print(f"all files in one lvn-render call by default (all {cpus} processors): {1e3 * all_t / n:.2f} ms a file: {theirs_t / all_t:.1f}x ansilove's one process per file, one after another")
PY
