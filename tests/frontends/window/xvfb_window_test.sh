#!/usr/bin/env bash
# The window as a user sees it, on a virtual X server: keys typed into the window open
# Contributors, a screenshot of the window equals the .png shot a key script takes at the same
# point, and Esc from the main menu closes it with status 0.
# Usage: xvfb_window_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
lvn="$build/lvn"
source "$(dirname "$0")/../../check_helpers.sh"
start_window_test xvfb_window import convert compare

# Under the sanitizers, the X11 video driver's own libraries (D-Bus) keep a few allocations
# until exit; leaks in our code are checked by the window tests under the dummy driver.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$lvn" --window >lvn.out 2>lvn.err &
lvn_pid=$!
window=$(wait_for_window "Lumivane") || window=""
[ -n "$window" ] || { fail "no window appeared: $(cat lvn.err)"; finish xvfb_window; }
# Bounded: without a window manager the focus may never be confirmed, and --sync waits for it.
timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null
printf 'tap Down\ntap Enter\nwait 5\nshot shot.png\ntap Esc\nwait 3\ntap Esc\n' >keys.txt
timeout 60 "$lvn" --script keys.txt >/dev/null 2>&1 || fail "the key script failed"
xdotool key --window "$window" Down Return
# A loaded machine may take a while to draw: the window is looked at until it shows the shot.
differing="no screenshot"
deadline=$((SECONDS + 30))
while [ "$SECONDS" -lt "$deadline" ]; do
  sleep 0.5
  timeout 20 import -window "$window" window.png 2>/dev/null || continue
  read -r width height < <(identify -format '%w %h\n' window.png)
  [ "$width x $height" = "720 x 540" ] || continue
  # Each row of the 400-row picture is the window row at the centre of its stretched band.
  convert window.png -sample '720x400!' -depth 8 window400.png
  differing=$(compare -metric AE window400.png shot.png null: 2>&1)
  [ "$differing" = "0" ] && break
done
[ "$width x $height" = "720 x 540" ] || fail "the window is $width x $height, not 720 x 540"
[ "$differing" = "0" ] || fail "the window and the .png shot differ in $differing pixels"

xdotool key --window "$window" Escape
sleep 0.5
xdotool key --window "$window" Escape
for _ in $(seq 300); do kill -0 $lvn_pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $lvn_pid 2>/dev/null; then
  fail "Esc from the main menu did not close the window"
else
  wait $lvn_pid
  status=$?
  [ $status -eq 0 ] || fail "lvn exits $status: $(cat lvn.err)"
fi

finish xvfb_window
