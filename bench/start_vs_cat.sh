#!/usr/bin/env bash
# How fast the programs start, beside cat on the same machine in the same run: the task clock
# (CPU time) of `lvn --script` with one key (Esc from the menu) and of `lvn-render` of a tiny
# file, against `cat` of that file, with the ratios. perf stat when it can count, else the
# CPU seconds that GNU time reports for many runs in a row.
# Usage: bench/start_vs_cat.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-200}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$source_dir/demo/lvn.dat" .
printf 'tap Esc\n' >one-key.txt
printf 'Hi\r\n' >tiny.ans
"$build/lvn" --script one-key.txt >/dev/null || { echo "lvn --script failed"; exit 1; }

# Milliseconds of CPU one run of the command takes.
if perf stat -e task-clock -x, true 2>/dev/null; then
  method="perf stat task-clock, $runs runs each"
  task_clock() {
    perf stat -e task-clock -x, -r "$runs" "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ { print $1 }'
  }
else
  method="GNU time user + system over $runs runs each"
  task_clock() {
    /usr/bin/time -f "%U %S" -o "$work/time" bash -c 'for _ in $(seq '"$runs"'); do "$@" >/dev/null; done' _ "$@"
    awk -v n="$runs" '{ print ($1 + $2) * 1000 / n }' "$work/time"
  }
fi
cat_ms=0 lvn_ms=0 render_ms=0
for round in 1 2 3; do
  cat_ms=$(awk -v a="$cat_ms" -v b="$(task_clock cat tiny.ans)" 'BEGIN { print a + b }')
  lvn_ms=$(awk -v a="$lvn_ms" -v b="$(task_clock "$build/lvn" --script one-key.txt)" 'BEGIN { print a + b }')
  render_ms=$(awk -v a="$render_ms" -v b="$(task_clock "$build/lvn-render" tiny.ans)" 'BEGIN { print a + b }')
done
awk -v c="$cat_ms" -v l="$lvn_ms" -v r="$render_ms" -v m="$method" 'BEGIN {
  printf "task clock (%s, 3 rounds interleaved):\n", m
  printf "  cat tiny.ans                 %.3f ms\n", c / 3
  printf "  lvn --script (one key)       %.3f ms, %.2fx cat\n", l / 3, l / c
  printf "  lvn-render tiny.ans          %.3f ms, %.2fx cat\n", r / 3, r / c }'
