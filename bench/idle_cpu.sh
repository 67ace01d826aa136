#!/usr/bin/env bash
# Prints the CPU seconds lvn uses over 5 s of real time while it waits for a key: once in the
# main menu and once in the viewer with no key held. Runs lvn in a detached tmux session on
# the demo pack. Usage: bench/idle_cpu.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
command -v tmux >/dev/null || { echo "tmux is missing"; exit 1; }
work=$(mktemp -d)
socket="lvn-idle-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$source_dir/demo/lvn.dat" "$work/"

cpu_seconds() {  # utime + stime of a process, in seconds
  local ticks
  ticks=$(awk '{print $14 + $15}' "/proc/$1/stat")
  awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.3f", t / hz }'
}

measure() {
  local label=$1 pid=$2 before after
  before=$(cpu_seconds "$pid")
  sleep 5
  after=$(cpu_seconds "$pid")
  awk -v a="$after" -v b="$before" -v l="$label" 'BEGIN { printf "%-28s %.3f CPU s over 5 s\n", l, a - b }'
}

tmux -L "$socket" new-session -d -x 80 -y 25 -c "$work" "$build/lvn"
sleep 1
pid=$(pgrep -n -f "^$build/lvn$")
measure "main menu waiting for a key" "$pid"
tmux -L "$socket" send-keys Down Enter
sleep 2
measure "viewer with no key held" "$pid"
tmux -L "$socket" send-keys Escape
