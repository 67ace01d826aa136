#!/usr/bin/env bash
# The lvn command: options, the missing content file, a scripted run with a screen shot.
# Usage: lvn_cli_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
lvn="$build/lvn"
source "$(dirname "$0")/../check_helpers.sh"
cd "$work"

"$lvn" --help >out.txt 2>err.txt || fail "--help exits $?"
grep -q -- "--script FILE" out.txt || fail "--help does not mention --script"

"$lvn" --version >out.txt 2>err.txt || fail "--version exits $?"
grep -Eq '^lvn [0-9]+\.[0-9]+' out.txt || fail "--version prints '$(cat out.txt)'"

"$lvn" --bogus >out.txt 2>err.txt
[ $? -eq 2 ] || fail "an unknown option does not exit 2"

# No display: the window cannot open, and says so rather than running unseen.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=/nonexistent \
  timeout 10 "$lvn" --window >out.txt 2>err.txt
[ $? -eq 2 ] || fail "--window without a display does not exit 2"
grep -q "cannot open a window" err.txt || fail "--window without a display: '$(cat err.txt)'"
"$lvn" --window --scale 9 >out.txt 2>err.txt
[ $? -eq 2 ] || fail "a bad --scale does not exit 2"

# Standard output is a file here, not a terminal, and there is no display.
env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$lvn" >out.txt 2>err.txt </dev/null
[ $? -eq 2 ] || fail "no terminal, no display and no script does not exit 2"
[ -s err.txt ] || fail "no terminal and no script prints nothing"

printf 'tap Enter\n' >enter.txt
"$lvn" --script enter.txt >out.txt 2>err.txt
status=$?
[ $status -eq 2 ] || fail "missing lvn.dat exits $status, not 2"
grep -q "^Runtime error 2 at" err.txt || fail "missing lvn.dat: stderr is '$(cat err.txt)'"

printf 'no such step\n' >bad.txt
"$lvn" --script bad.txt >out.txt 2>err.txt
[ $? -eq 2 ] || fail "a bad script does not exit 2"
grep -q "^lvn: " err.txt || fail "a bad script: stderr is '$(cat err.txt)'"

# One Down highlights "Contributors" (row 5), a second one "Interview : Tesk" (row 6).
attribute_at() { od -An -tu1 -j $((160 * ($3 - 1) + 2 * ($2 - 1) + 1)) -N1 "$1" | tr -d ' '; }
printf 'tap Down\nshot x.bin\ntap Down\nshot z.bin\ntap Esc\n' >down.txt
"$lvn" --script down.txt >out.txt 2>err.txt
status=$?
[ $status -eq 0 ] || fail "Esc after the shots exits $status: $(cat err.txt)"
if [ -f x.bin ] && [ -f z.bin ]; then
  size=$(stat -c %s x.bin)
  [ "$size" -eq 4000 ] || fail "shot is $size bytes"
  label=$(dd if=x.bin bs=1 skip=$((160 * 4 + 2 * 53)) count=24 2>/dev/null | tr -d '\017\007')
  [ "$label" = "Contributors" ] || fail "row 5 column 54 holds '$label'"
  [ "$(attribute_at x.bin 54 5)" = 15 ] || fail "one Down: row 5 is not highlighted"
  [ "$(attribute_at x.bin 54 2)" = 7 ] || fail "one Down: row 2 is still highlighted"
  [ "$(attribute_at z.bin 54 6)" = 15 ] || fail "two Downs: row 6 is not highlighted"
  [ "$(attribute_at z.bin 54 5)" = 7 ] || fail "two Downs: row 5 is still highlighted"
else
  fail "shots not taken"
fi

# A script that ends while the menu still runs: message, non-zero status, shot kept.
printf 'tap Down\nshot y.bin\n' >short.txt
"$lvn" --script short.txt >out.txt 2>err.txt
status=$?
[ $status -ne 0 ] || fail "a script that ends early exits 0"
grep -q "^lvn: " err.txt || fail "a script that ends early: stderr is '$(cat err.txt)'"
[ -f y.bin ] || fail "the shot of a script that ends early is lost"

# The demo pack: every item opens, scrolls and comes back, and Exit ends the program.
mkdir demo && cp "$source_dir/demo/lvn.dat" demo/
{
  for item in 1 2 3 4 5 6 7 8 9; do
    echo "tap Enter"; echo "wait 2"; echo "hold Down 60"; echo "tap Esc"; echo "wait 2"; echo "tap Down"
  done
  echo "tap Enter"
  for piece in 1 2 3 4 5; do
    echo "tap Enter"; echo "wait 2"; echo "hold Down 30"; echo "tap Esc"; echo "wait 2"; echo "tap Down"
  done
  echo "tap Enter"; echo "tap Down"; echo "shot ../demo_end.txt"; echo "tap Enter"
} >demo_all.txt
(cd demo && "$lvn" --script ../demo_all.txt >../out.txt 2>../err.txt)
status=$?
[ $status -eq 0 ] || fail "the demo tour exits $status: $(cat err.txt)"
grep -q "Exit" demo_end.txt || fail "the demo tour does not end on the main menu"

finish lvn
