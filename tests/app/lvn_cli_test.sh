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

# --terminal without one: one clear line, named once.
TERM=xterm "$lvn" --terminal >out.txt 2>err.txt </dev/null
[ $? -eq 1 ] || fail "--terminal without a terminal does not exit 1"
[ "$(cat err.txt)" = "lvn: standard input and output must be a terminal to show the screen there" ] ||
  fail "--terminal without a terminal: '$(cat err.txt)'"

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

# lvn FILE...: each piece in the viewer, Down scrolls, Esc goes on, status 0 after the last.
mkdir pieces
for i in $(seq 40); do printf '\e[1;3%dmline %d\r\n' $((i % 7 + 1)) "$i"; done >pieces/a.ans
printf 'second piece\r\n' >pieces/b.ANS
printf 'not art\r\n' >pieces/notes.txt
printf 'wait 2\nshot v1.txt\nhold Down 10\nshot v2.txt\ntap Esc\nwait 2\nshot v3.txt\ntap Enter\n' \
  >pieces.txt
"$lvn" --script pieces.txt pieces/a.ans pieces/b.ANS >out.txt 2>err.txt
status=$?
[ $status -eq 0 ] || fail "two files exit $status: $(cat err.txt)"
[ "$(head -1 v1.txt | tr -d ' ')" = "line1" ] || fail "the first file shows from its top"
[ "$(head -1 v2.txt | tr -d ' ')" != "line1" ] || fail "Down does not scroll the file"
[ "$(head -1 v3.txt | tr -d ' ')" = "secondpiece" ] || fail "Esc does not go to the next file"
# A directory is its .ans files in name order: the same two pieces.
rm -f v3.txt
"$lvn" --script pieces.txt pieces >out.txt 2>err.txt
[ $? -eq 0 ] || fail "a directory exits non-zero: $(cat err.txt)"
[ "$(head -1 v3.txt | tr -d ' ')" = "secondpiece" ] || fail "the directory's second .ans file"
"$lvn" --script pieces.txt pieces/a.ans missing.ans >out.txt 2>err.txt
[ $? -eq 1 ] || fail "a missing file does not exit 1"
grep -q "^lvn: missing.ans: No such file" err.txt || fail "missing file: '$(cat err.txt)'"
printf 'x' >locked.ans && chmod 000 locked.ans
if ! cat locked.ans >/dev/null 2>&1; then
  "$lvn" --script pieces.txt locked.ans >out.txt 2>err.txt
  [ $? -eq 1 ] || fail "an unreadable file does not exit 1"
  grep -q "^lvn: locked.ans: Permission denied" err.txt || fail "unreadable: '$(cat err.txt)'"
fi
mkdir empty
"$lvn" --script pieces.txt empty >out.txt 2>err.txt
[ $? -eq 1 ] || fail "a folder without .ans files does not exit 1"

# Scene art: a piece as its own format lays it out. 132 columns pan with Right; an 80 x 50 piece
# shows its 50 rows in 400 pixel lines; 24-bit colour is drawn exactly.
png_dims() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
scene_sauce() {  # width (printf escapes) flags font
  printf '\x1aSAUCE00%-35s%-20s%-20s%-8s' "Wide" "" "" "20240101"
  printf '\0\0\0\0\x01\x01%b\x02\0\0\0\0\0\0%b%-22s' "$1" "$2" "$3"
}
{ for i in $(seq 60); do printf '\e[38;2;18;52;86m%-131s|' "row $i"; done; scene_sauce '\x84\0' '\x02' 'IBM VGA50'; } >wide.ans
printf 'wait 2\nshot w1.png\nshot w1.txt\ntap Right\nwait 2\nshot w2.png\ntap Esc\n' >wide.txt
"$lvn" --script wide.txt wide.ans >out.txt 2>err.txt
[ $? -eq 0 ] || fail "a scene piece exits $?: $(cat err.txt)"
[ "$(png_dims w1.png)" = "640x400" ] || fail "80 columns of 8 x 8 cells, 50 rows: $(png_dims w1.png)"
cmp -s w1.png w2.png && fail "Right does not pan a piece wider than the screen"
[ "$(head -1 w1.txt | tr -d ' ')" = "row1" ] || fail "the piece shows from its top left: $(head -1 w1.txt)"
if /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  /usr/bin/python3 -c "
from PIL import Image
im = Image.open('w1.png').convert('RGB')
assert (18, 52, 86) in set(im.getdata()), 'the 24-bit colour is not drawn exactly'
assert any(p != (0, 0, 0) for p in im.crop((0, 392, 640, 400)).getdata()), 'row 50 is not shown'
" 2>err.txt || fail "scene picture: $(tail -1 err.txt)"
fi
"$lvn" --script wide.txt --as-pack wide.ans >out.txt 2>err.txt
[ $? -eq 0 ] || fail "--as-pack shows a file in the menu's viewer: $(cat err.txt)"
printf 'x\x1aSAUCE00' >badsauce.ans && head -c 121 /dev/zero >>badsauce.ans
printf '\x01\x01\xff\xff' | dd of=badsauce.ans bs=1 seek=96 conv=notrunc status=none
"$lvn" --script wide.txt badsauce.ans >out.txt 2>err.txt
[ $? -eq 1 ] || fail "a piece that cannot be read does not exit 1"
grep -q "^lvn: badsauce.ans: SAUCE gives a width of 65535" err.txt || fail "bad width: '$(cat err.txt)'"

# Endless input is refused at the bound before the screen is taken, read as scene art or as
# the pack's viewer reads it; a pipe the viewer reads is read once, into a private copy.
for as_pack in "" --as-pack; do
  # shellcheck disable=SC2086
  timeout 20 "$lvn" --script pieces.txt $as_pack /dev/zero >out.txt 2>err.txt
  status=$?
  [ $status -eq 1 ] || fail "lvn $as_pack /dev/zero exits $status"
  [ "$(cat err.txt)" = "lvn: /dev/zero: longer than 64 MB, the most that is read" ] ||
    fail "lvn $as_pack /dev/zero: '$(cat err.txt)'"
done
rm -f v1.txt
mkdir spool
TMPDIR=$work/spool "$lvn" --script pieces.txt --as-pack <(cat pieces/a.ans) pieces/b.ANS >out.txt 2>err.txt
[ $? -eq 0 ] || fail "--as-pack with a pipe exits non-zero: $(cat err.txt)"
[ "$(head -1 v1.txt | tr -d ' ')" = "line1" ] || fail "--as-pack with a pipe shows its art"
[ -z "$(ls -A spool)" ] || fail "the private copies are left behind: $(ls -A spool)"

# Options as getopt_long reads them; the same conventions as the tools.
for version in -V --version --vers; do
  "$lvn" "$version" >out.txt 2>err.txt || fail "$version exits $?"
  grep -Eq '^lvn [0-9]+\.[0-9]+' out.txt || fail "$version prints '$(cat out.txt)'"
done
"$lvn" --window --scale=9 >out.txt 2>err.txt
[ $? -eq 2 ] || fail "--scale=9 does not exit 2"
grep -q "^lvn: --scale takes a whole number from 1 to 8" err.txt || fail "--scale=9: '$(cat err.txt)'"
cp pieces/b.ANS ./-dash.ans
rm -f v1.txt
"$lvn" --script=pieces.txt -- -dash.ans >out.txt 2>err.txt
[ $? -eq 0 ] && [ "$(head -1 v1.txt | tr -d ' ')" = "secondpiece" ] || fail "-- ends the options: $(cat err.txt)"
"$lvn" --help >/dev/full 2>err.txt
[ $? -eq 1 ] && grep -q "^lvn: standard output: No space left on device" err.txt ||
  fail "--help >/dev/full: '$(cat err.txt)'"

finish lvn
