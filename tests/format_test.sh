#!/usr/bin/env bash
# Every C++ file follows the project's clang-format style.
set -euo pipefail
source_dir=$2
command -v clang-format >/dev/null || { echo "clang-format is missing; skipped"; exit 0; }
cd "$source_dir"
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests tools bench fuzz -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror $files
