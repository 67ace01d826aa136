# Shared by the tmux tests of the terminal front-end: sourced, never run on its own. Expects
# $program (the lvn to run) and $socket (a tmux server name of the test's own); exits 0 with
# "skipped" when either program is missing. Gives tmux_, fail, wait_for, start_lvn and
# check_terminal_restored.
if [[ ! -x $program ]]; then
  echo "skipped: $program is not built yet"
  exit 0
fi
if ! command -v tmux >/dev/null; then
  echo "skipped: tmux is not installed"
  exit 0
fi

tmux_() { tmux -L "$socket" -f /dev/null "$@"; }

fail() {
  echo "FAIL: $*"
  echo "--- pane ---"
  tmux_ capture-pane -p -t test 2>/dev/null
  exit 1
}

# Waits until the pane's capture matches a pattern (grep -E), or fails after 60 s: a loaded
# machine can be slow, and a pass returns as soon as the pattern shows.
wait_for() {
  local pattern=$1 what=$2 deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if tmux_ capture-pane -p -t test | grep -Eq "$pattern"; then return 0; fi
    sleep 0.1
  done
  fail "$what"
}

# Starts a plain shell in a 100x30 session in DIRECTORY and runs lvn there, keeping its status
# and whether the terminal settings came back; returns once lvn has taken the screen.
start_lvn() {  # DIRECTORY [REDIRECTION]
  tmux_ new-session -d -s test -x 100 -y 30 -c "$1" \
    "env -i PATH=/usr/bin:/bin TERM=screen-256color HOME=/tmp PS1='$ ' bash --norc --noprofile"
  tmux_ set-option -s escape-time 10
  tmux_ send-keys -t test "clear; echo MAIN-SCREEN; s1=\$(stty -g); '$program' ${2:-}; st=\$?; " \
    "s2=\$(stty -g); echo \"lvn-exit=\$st\"; [ \"\$s1\" = \"\$s2\" ] && echo tty-same" Enter
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [[ $(tmux_ display -p -t test '#{alternate_on}') == 1 ]] && break
    sleep 0.1
  done
  [[ $(tmux_ display -p -t test '#{alternate_on}') == 1 ]] || fail "lvn did not take the screen"
  sleep 0.5
}

# After lvn has ended: its status, and the terminal as it was before.
check_terminal_restored() {  # EXPECTED_STATUS
  local capture
  capture=$(tmux_ capture-pane -p -t test)
  grep -q "lvn-exit=$1\$" <<<"$capture" || fail "lvn did not exit with status $1"
  grep -q "tty-same" <<<"$capture" || fail "the terminal settings were not restored"
  grep -q MAIN-SCREEN <<<"$capture" || fail "the shell's main screen did not come back"
  [[ $(tmux_ display -p -t test '#{alternate_on}') == 0 ]] || fail "still on the alternate screen"
  [[ $(tmux_ display -p -t test '#{cursor_flag}') == 1 ]] || fail "the cursor is still hidden"
  [[ $(tmux_ display -p -t test '#{wrap_flag}') == 1 ]] || fail "autowrap is still off"
}
