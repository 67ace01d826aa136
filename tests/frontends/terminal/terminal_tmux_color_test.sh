#!/usr/bin/env bash
# Under tmux, lvn draws in 24-bit colour when tmux gives the outer terminal the RGB feature, and
# in the 256-colour palette when it does not: tmux itself answers no colour query.
# Usage: terminal_tmux_color_test.sh BUILD_DIR SOURCE_DIR
set -u
source_dir=$2
program=$(cd "$1" 2>/dev/null && pwd)/lvn
socket=lvn-color-test-$$
source "$(dirname "$0")/tmux_session.sh"
work=$(mktemp -d)
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT
cp "$source_dir/demo/lvn.dat" "$work/"

for features in "" ",*:RGB"; do
  # The pane's shell keeps TMUX, as a user's shell does.
  tmux_ new-session -d -s test -x 100 -y 30 -c "$work" \
    "sh -c 'exec env -i PATH=/usr/bin:/bin TERM=screen-256color HOME=/tmp TMUX=\"\$TMUX\" bash --norc --noprofile'"
  [ -n "$features" ] && tmux_ set-option -as terminal-features "$features"
  tmux_ send-keys -t test "'$program'" Enter
  wait_for Contributors "the menu does not show"
  sleep 0.5
  capture=$(tmux_ capture-pane -e -p -t test)
  direct=$(grep -o '38;2;' <<<"$capture" | wc -l)
  indexed=$(grep -o '38;5;' <<<"$capture" | wc -l)
  if [ -n "$features" ]; then
    [ "$direct" -gt 0 ] && [ "$indexed" -eq 0 ] ||
      fail "with tmux's RGB feature: $direct 24-bit and $indexed 256-colour colours"
  else
    [ "$direct" -eq 0 ] && [ "$indexed" -gt 0 ] ||
      fail "without tmux's RGB feature: $direct 24-bit and $indexed 256-colour colours"
  fi
  tmux_ send-keys -t test Escape
  tmux_ kill-server 2>/dev/null
  sleep 0.3
done
echo "PASS"
