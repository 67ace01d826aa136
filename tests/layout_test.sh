#!/usr/bin/env bash
# Every include under src/ points from a room to the same room or one below it:
# pc < program < picture < scene < frontends < app (ARCHITECTURE.md).
set -uo pipefail
source_dir=$2
source "$(dirname "$0")/check_helpers.sh"
rank() {
  case "$1" in
    pc) echo 0 ;; program) echo 1 ;; picture) echo 2 ;; scene) echo 3 ;;
    frontends) echo 4 ;; app) echo 5 ;; *) echo -1 ;;
  esac
}
cd "$source_dir/src"
for file in $(find . -name '*.cpp' -o -name '*.h' | sort); do
  room=$(echo "$file" | cut -d/ -f2)
  [ "$(rank "$room")" -ge 0 ] || { fail "$file is in no room"; continue; }
  while read -r included; do
    target=${included%%/*}
    target_rank=$(rank "$target")
    [ "$target_rank" -lt 0 ] && continue  # generated headers
    [ "$target_rank" -le "$(rank "$room")" ] || fail "$file includes $included, a room above it"
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done
finish layout
