#!/usr/bin/env bash
# Runs lvn in the terminal front-end inside a detached tmux session: the menu shows, keys move
# it, Esc leaves with status 0, and the shell's screen and terminal settings come back.
# Usage: terminal_tmux_test.sh BUILD_DIR SOURCE_DIR
set -u
build_dir=$1
source_dir=$2
program=$(cd "$build_dir" 2>/dev/null && pwd)/lvn

if [[ ! -x $program ]]; then
  echo "skipped: $program is not built yet"
  exit 0
fi
if ! command -v tmux >/dev/null; then
  echo "skipped: tmux is not installed"
  exit 0
fi

socket=lvn-terminal-test-$$
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tmux_ kill-server 2>/dev/null; }
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- pane ---"
  tmux_ capture-pane -p -t test 2>/dev/null
  exit 1
}

# Waits until the pane's capture matches a pattern (grep -E), or fails after 10 s.
wait_for() {
  local pattern=$1 what=$2
  for _ in $(seq 100); do
    if tmux_ capture-pane -p -t test | grep -Eq "$pattern"; then return 0; fi
    sleep 0.1
  done
  fail "$what"
}

tmux_ new-session -d -s test -x 100 -y 30 -c "$source_dir/demo" \
  "env -i PATH=/usr/bin:/bin TERM=screen-256color HOME=/tmp PS1='$ ' bash --norc --noprofile"
tmux_ set-option -s escape-time 10

tmux_ send-keys -t test "clear; echo MAIN-SCREEN; s1=\$(stty -g); '$program'; st=\$?; " \
  "s2=\$(stty -g); echo \"lvn-exit=\$st\"; [ \"\$s1\" = \"\$s2\" ] && echo tty-same" Enter
for _ in $(seq 100); do
  [[ $(tmux_ display -p -t test '#{alternate_on}') == 1 ]] && break
  sleep 0.1
done
[[ $(tmux_ display -p -t test '#{alternate_on}') == 1 ]] || fail "lvn did not take the screen"
sleep 0.5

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
capture=$(tmux_ capture-pane -p -t test)
grep -q "lvn-exit=0" <<<"$capture" || fail "lvn did not exit with status 0"
grep -q "tty-same" <<<"$capture" || fail "the terminal settings were not restored"
grep -q MAIN-SCREEN <<<"$capture" || fail "the shell's main screen did not come back"
[[ $(tmux_ display -p -t test '#{alternate_on}') == 0 ]] || fail "still on the alternate screen"
[[ $(tmux_ display -p -t test '#{cursor_flag}') == 1 ]] || fail "the cursor is still hidden"
[[ $(tmux_ display -p -t test '#{wrap_flag}') == 1 ]] || fail "autowrap is still off"
echo "PASS"
