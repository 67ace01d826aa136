#!/usr/bin/env bash
# The window on a virtual X server: CPU used while the main menu waits for a key, and while
# Down is held in the viewer, with the rows scrolled per second (found by matching a
# screenshot against the piece's own picture). Needs Xvfb, xdotool, imagemagick, python3-pil.
# Usage: bench/window_rate.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "skipping: $tool is missing"; exit 0; }
done
/usr/bin/python3 -c "import PIL" 2>/dev/null || { echo "skipping: python3-pil is missing"; exit 0; }
source "$source_dir/tests/check_helpers.sh"
xvfb=""
lvn_pid=""
trap 'kill $lvn_pid $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
start_xvfb || exit 1
# The demo pack with a tall piece of 600 numbered rows as section 2 (Contributors).
/usr/bin/python3 - "$source_dir/demo/lvn.dat" "$work/lvn.dat" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
sections = data.split(b"\xf8\r\n")
rows = b"".join(b"\x1b[0;%dm row %03d " % (31 + i % 7, i) + b"\xdb" * (i % 60) + b"\r\n"
                for i in range(600))
sections[1] = rows
open(sys.argv[2], "wb").write(b"\xf8\r\n".join(sections))
PY
cd "$work"

cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f", ($14 + $15) / hz }' "/proc/$1/stat"; }
now() { date +%s.%N; }

"$build/lvn" --window 2>lvn.err &
lvn_pid=$!
for _ in $(seq 50); do
  window=$(xdotool search --name Lumivane 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
sleep 1
before=$(cpu_seconds $lvn_pid)
sleep 5
after=$(cpu_seconds $lvn_pid)
awk -v a="$after" -v b="$before" 'BEGIN { printf "main menu waiting: %.3f CPU s over 5 s (%.2f%% of a core)\n", a - b, (a - b) / 5 * 100 }'

# The tall piece, then Down held.
xdotool key --window "$window" Down Return
sleep 1
before=$(cpu_seconds $lvn_pid)
sleep 5
after=$(cpu_seconds $lvn_pid)
awk -v a="$after" -v b="$before" 'BEGIN { printf "viewer, no key held: %.3f CPU s over 5 s (%.2f%% of a core)\n", a - b, (a - b) / 5 * 100 }'
import -window "$window" start.png
before=$(cpu_seconds $lvn_pid)
# The hold lies between the inner and the outer pair of times (xdotool takes a while to start).
t0=$(now)
xdotool keydown --window "$window" Down
t0b=$(now)
sleep 4
t1a=$(now)
xdotool keyup --window "$window" Down
t1=$(now)
after=$(cpu_seconds $lvn_pid)
sleep 0.5
import -window "$window" end.png
"$build/lvn-render" DaANSI --format png -o piece.png
/usr/bin/python3 - "$t0" "$t0b" "$t1a" "$t1" "$before" "$after" <<'PY'
import sys
from PIL import Image
t0, t0b, t1a, t1, cpu0, cpu1 = map(float, sys.argv[1:])
piece = Image.open("piece.png").convert("RGB")
def top_row(shot):
    # The window shows 400 lines stretched to 540: take each line at the centre of its band.
    image = Image.open(shot).convert("RGB")
    lines = [image.crop((0, (2 * y + 1) * 540 // 800, 720, (2 * y + 1) * 540 // 800 + 1)).tobytes()
             for y in range(400)]
    for top in range(piece.height // 16 - 24):
        if all(piece.crop((0, top * 16 + y, 720, top * 16 + y + 1)).tobytes() == lines[y]
               for y in range(0, 400, 8)):
            return top
    return None
start, end = top_row("start.png"), top_row("end.png")
if start is None or end is None:
    print("could not find the screen in the piece's picture")
else:
    rows, shortest, longest = end - start, t1a - t0b, t1 - t0
    print(f"Down held {shortest:.3f} to {longest:.3f} s: {rows} rows, "
          f"{rows / longest:.1f} to {rows / shortest:.1f} rows per second "
          f"(the piece has {piece.height // 16} rows); {cpu1 - cpu0:.2f} CPU s "
          f"({(cpu1 - cpu0) / longest * 100:.0f}% of a core)")
PY
xdotool key --window "$window" Escape
sleep 0.3
xdotool key --window "$window" Escape
wait $lvn_pid && echo "lvn exited with status 0"
