#!/usr/bin/env bash
# Closing the window from outside, on a virtual X server, a few times each way: as a window
# manager's close button asks (WM_DELETE_WINDOW), and by destroying the window outright
# (xdotool windowclose). Each must end lvn with status 0 and no X error.
# Usage: xvfb_window_close_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
lvn="$build/lvn"
close_window="$(cd "$(dirname "$0")" && pwd)/close_window.py"
source "$(dirname "$0")/../../check_helpers.sh"
start_window_test xvfb_window_close python3

for way in ask destroy ask destroy ask destroy; do
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$lvn" --window >lvn.out 2>lvn.err &
  lvn_pid=$!
  # The window is shown once it is the one that stays: a shown window is ready to be closed.
  window=$(wait_for_window "Lumivane") || { fail "$way: no window appeared: $(cat lvn.err)"; break; }
  case $way in
    ask) python3 "$close_window" "$window" || fail "$way: the close request was not sent" ;;
    destroy) xdotool windowclose "$window" 2>/dev/null || fail "$way: xdotool windowclose failed" ;;
  esac
  for _ in $(seq 600); do kill -0 $lvn_pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $lvn_pid 2>/dev/null; then
    fail "$way: lvn still runs a minute after its window was closed"
    kill $lvn_pid
    wait $lvn_pid
    continue
  fi
  wait $lvn_pid
  status=$?
  [ $status -eq 0 ] || fail "$way: lvn exits $status: $(head -c 400 lvn.err)"
  grep -qE "X Error|BadWindow|BadDrawable|XIO" lvn.err && fail "$way: an X error: $(head -c 400 lvn.err)"
done

finish xvfb_window_close
