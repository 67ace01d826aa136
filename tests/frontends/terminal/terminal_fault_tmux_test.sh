#!/usr/bin/env bash
# A fault under the terminal front-end: the disk is full when an art item writes DaANSI. lvn
# must stop at once with its runtime error report and status, and give the terminal back as it
# found it (settings, main screen, cursor, autowrap).
# Usage: terminal_fault_tmux_test.sh BUILD_DIR SOURCE_DIR
set -u
source_dir=$2
program=$(cd "$1" 2>/dev/null && pwd)/lvn
socket=lvn-fault-test-$$
source "$(dirname "$0")/tmux_session.sh"
work=$(mktemp -d)
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT

cp "$source_dir/demo/lvn.dat" "$work/"
ln -s /dev/full "$work/DaANSI"

start_lvn "$work" "2>err.txt"
# Contributors is an art item: Enter writes DaANSI, onto the full device.
tmux_ send-keys -t test Down
sleep 0.3
tmux_ send-keys -t test Enter
wait_for "lvn-exit=" "lvn did not stop when the disk was full"
grep -Eq "^Runtime error 101 at (writeLine|close): DaANSI: No space left on device$" "$work/err.txt" ||
  fail "the report is '$(cat "$work/err.txt")'"
check_terminal_restored 101
echo "PASS"
