#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR for SECONDS each, starting from the seed corpora,
# and fails on the first finding (crash, sanitizer report, leak, timeout or excess memory).
# Usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
set -euo pipefail
build=$(realpath "$1")
seconds=$2
shift 2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
shared=$source_dir/../shared/corpus
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$source_dir"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

# The longest input a target gets: a parameter text lies within a 255-character line, a
# terminal read is 4 KiB, and 16 KiB holds every row of a document and sections past 250
# lines (the lines of a megabyte are the tests' business).
max_len_for() {
  case ${1%_fuzz} in
    parse_integer) echo 256 ;;
    key_decoder) echo 4096 ;;
    *) echo 16384 ;;
  esac
}

# Seeds for a target: its own under fuzz/seeds/, and the art and texts of the shared corpus
# where the target reads files of that kind (they are read in place, never copied).
seeds_for() {
  local name=${1%_fuzz}
  [ -d "$source_dir/fuzz/seeds/$name" ] && echo "$source_dir/fuzz/seeds/$name"
  case $name in
    loader | scene_ansi | sauce | export) [ -d "$shared/ansi" ] && echo "$shared/ansi" ;;
    pack_check) echo "$source_dir/demo" ;;
    content)
      echo "$source_dir/demo"
      [ -d "$shared/notices" ] && echo "$shared/notices" ;;
  esac
  [ -d "$shared" ] || echo "note: $shared is missing; $1 starts from our own seeds only" >&2
  return 0
}

mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  mapfile -t seeds < <(seeds_for "$target")
  echo "== $target: ${seconds}s"
  # One process at the lowest priority. Findings exit non-zero: crashes and sanitizer reports,
  # leaks, a single input running past -timeout, a process past -rss_limit_mb.
  nice -n 19 "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$(max_len_for "$target")" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$corpus" "${seeds[@]}" 2>"$build/$target.log" ||
    {
      tail -n 60 "$build/$target.log"
      echo "FAIL: $target found a fault; the input is in $build/artifacts/"
      exit 1
    }
  grep -E "stat::number_of_executed_units|stat::average_exec_per_sec" "$build/$target.log" |
    sed "s/^/  /"
done
