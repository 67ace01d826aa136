#!/usr/bin/env bash
# Runs lvn in the terminal front-end inside a detached tmux session: the menu shows, keys move
# it, Esc leaves with status 0, and the shell's screen and terminal settings come back.
# Usage: terminal_tmux_test.sh BUILD_DIR SOURCE_DIR
set -u
source_dir=$2
program=$(cd "$1" 2>/dev/null && pwd)/lvn
socket=lvn-terminal-test-$$
source "$(dirname "$0")/tmux_session.sh"
# lvn runs on a private copy of the demo pack: nothing it writes lands in the source tree.
work=$(mktemp -d)
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT
cp "$source_dir/demo/lvn.dat" "$work/"

start_lvn "$work"
tmux_ send-keys -t test Down
sleep 0.3
tmux_ send-keys -t test Down
sleep 0.5
wait_for Contributors "the menu does not show Contributors"
if tmux_ capture-pane -p -t test | grep -q MAIN-SCREEN; then
  fail "the shell's screen shows through the program's"
fi

tmux_ send-keys -t test Escape
wait_for "lvn-exit=" "lvn did not end after Esc"
check_terminal_restored 0
echo "PASS"
