#!/usr/bin/env bash
# Prints files per second for lvn-render on every corpus file: one process for all of them
# against one process per file, measured side by side in one run, and their ratio.
# Usage: bench/render_batch.sh [BUILD_DIR] [FORMAT]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
format="${2:-bin}"
source_dir=$(cd "$(dirname "$0")/.." && pwd)
corpus="$source_dir/../shared/corpus/ansi"
[ -d "$corpus" ] || { echo "render_batch: skipped, no corpus at $corpus"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=("$corpus"/*.ans)
rounds=5

now() { date +%s.%N; }
one_call() {
  for _ in $(seq $rounds); do "$build/lvn-render" "${files[@]}" --format "$format" -j 1 -o "$work/a/"; done
}
per_file() {
  for _ in $(seq $rounds); do
    for f in "${files[@]}"; do "$build/lvn-render" "$f" --format "$format" -o "$work/b.out"; done
  done
}
start=$(now); one_call; middle=$(now); per_file; end=$(now)
awk -v n=$((${#files[@]} * rounds)) -v a="$start" -v b="$middle" -v c="$end" -v f="$format" 'BEGIN {
  batch = n / (b - a); single = n / (c - b)
  printf "lvn-render --format %s, %d files: one call (-j 1) %.0f files/s, one process per file %.0f files/s, ratio %.1f\n", f, n, batch, single, batch / single
}'
