#!/usr/bin/env bash
# Runs lvn in the terminal front-end inside a detached tmux session: the menu shows, keys move
# it, a resize to 24 rows brings the notice and F12 the key line on row 25, Esc leaves with
# status 0, and the shell's screen and terminal settings come back.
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

# 24 rows: the notice on the last row, then rows 1-24 without the key line; F12 shows it.
key_line="arrows move, Enter picks"
tmux_ resize-window -t test -x 80 -y 24
wait_for "^24-row terminal: rows 1-24 shown; F12 switches to rows 2-25 and back" \
  "no notice on the 24-row terminal's last row"
deadline=$((SECONDS + 60))
while tmux_ capture-pane -p -t test | grep -q -- "-row terminal"; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the notice stays"
  sleep 0.1
done
tmux_ capture-pane -p -t test | grep -q "$key_line" && fail "a 24-row terminal shows row 25 at first"
tmux_ send-keys -t test F12
wait_for "$key_line" "F12 does not show row 25"
tmux_ resize-window -t test -x 100 -y 30
wait_for "$key_line" "the full screen does not come back"
tmux_ capture-pane -p -t test | grep -q -- "-row terminal" && fail "a notice on a full-size terminal"

tmux_ send-keys -t test Escape
wait_for "lvn-exit=" "lvn did not end after Esc"
check_terminal_restored 0
echo "PASS"
