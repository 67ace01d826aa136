#!/usr/bin/env bash
# A fault under the terminal front-end: the disk is full when an art item writes DaANSI. lvn
# must stop at once with its runtime error report and status, and give the terminal back as it
# found it (settings, main screen, cursor, autowrap).
# Usage: terminal_fault_tmux_test.sh BUILD_DIR SOURCE_DIR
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

socket=lvn-fault-test-$$
work=$(mktemp -d)
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- pane ---"
  tmux_ capture-pane -p -t test 2>/dev/null
  exit 1
}

wait_for() {
  local pattern=$1 what=$2
  for _ in $(seq 100); do
    if tmux_ capture-pane -p -t test | grep -Eq "$pattern"; then return 0; fi
    sleep 0.1
  done
  fail "$what"
}

cp "$source_dir/demo/lvn.dat" "$work/"
ln -s /dev/full "$work/DaANSI"

tmux_ new-session -d -s test -x 100 -y 30 -c "$work" \
  "env -i PATH=/usr/bin:/bin TERM=screen-256color HOME=/tmp PS1='$ ' bash --norc --noprofile"
tmux_ set-option -s escape-time 10

tmux_ send-keys -t test "clear; echo MAIN-SCREEN; s1=\$(stty -g); '$program' 2>err.txt; st=\$?; " \
  "s2=\$(stty -g); echo \"lvn-exit=\$st\"; [ \"\$s1\" = \"\$s2\" ] && echo tty-same" Enter
for _ in $(seq 100); do
  [[ $(tmux_ display -p -t test '#{alternate_on}') == 1 ]] && break
  sleep 0.1
done
[[ $(tmux_ display -p -t test '#{alternate_on}') == 1 ]] || fail "lvn did not take the screen"
sleep 0.5

# Contributors is an art item: Enter writes DaANSI, onto the full device.
tmux_ send-keys -t test Down
sleep 0.3
tmux_ send-keys -t test Enter
wait_for "lvn-exit=" "lvn did not stop when the disk was full"
capture=$(tmux_ capture-pane -p -t test)
grep -q "lvn-exit=101" <<<"$capture" || fail "lvn did not exit with status 101"
grep -Eq "^Runtime error 101 at (writeLine|close): DaANSI: No space left on device$" "$work/err.txt" ||
  fail "the report is '$(cat "$work/err.txt")'"
grep -q "tty-same" <<<"$capture" || fail "the terminal settings were not restored"
grep -q MAIN-SCREEN <<<"$capture" || fail "the shell's main screen did not come back"
[[ $(tmux_ display -p -t test '#{alternate_on}') == 0 ]] || fail "still on the alternate screen"
[[ $(tmux_ display -p -t test '#{cursor_flag}') == 1 ]] || fail "the cursor is still hidden"
[[ $(tmux_ display -p -t test '#{wrap_flag}') == 1 ]] || fail "autowrap is still off"
echo "PASS"
