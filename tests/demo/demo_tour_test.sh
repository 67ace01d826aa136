#!/usr/bin/env bash
# The bundled demo pack, headless: every item of both menus opens, scrolls to its end and
# comes back to its menu, and Exit ends the program with status 0.
# Usage: demo_tour_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/../check_helpers.sh"
cd "$work"
cp "$source_dir/demo/lvn.dat" .

taps() {  # key count
  for ((i = 0; i < $2; i++)); do echo "tap $1"; done
}

# The reader moves one line a key; 250 presses reach the end of any section it can hold.
{
  for item in 1 2 3 4 5 6 7 8 9; do
    echo "tap Enter"
    echo "wait 2"
    if [ $item -eq 2 ]; then
      echo "tap End"
      echo "wait 2"
    elif [ $item -eq 4 ]; then
      taps Down 250
    else
      taps PgDn 250
    fi
    echo "shot item$item.txt"
    echo "tap Esc"
    echo "wait 2"
    echo "shot menu$item.txt"
    echo "tap Down"
  done
  echo "tap Enter"
  for piece in 1 2 3 4 5; do
    echo "tap Enter"
    echo "wait 2"
    case $piece in
      1) echo "hold Down 700" ;;  # one row a frame: the whole scroller
      2) echo "hold PgDn 100" ;;
      *) echo "tap End" ;;
    esac
    echo "wait 2"
    echo "shot piece$piece.txt"
    echo "tap Enter"
    echo "wait 2"
    echo "shot picks$piece.txt"
    echo "tap Down"
  done
  echo "tap Enter"  # Main Menu
  echo "wait 2"
  echo "shot back.txt"
  echo "tap Down"
  echo "tap Enter"  # Exit
} >tour.txt

"$build/lvn" --script tour.txt >out.txt 2>err.txt
status=$?
[ $status -eq 0 ] || fail "the tour exits $status: $(head -c 300 err.txt)"

row() { sed -n "$2p" "$1" 2>/dev/null; }  # shot row
last_line() { grep -v '^[[:space:]]*$' "$source_dir/demo/sections/$1" | tail -n 1 | sed 's/^ *//'; }
separator=$'\u00b0'

# Text items: scrolled to the last position, which shows the section's last line. Items 3 to
# 9 show the separator below it on row 17; item 1 stops four lines earlier and never does.
texts=(01-lumivane 02 03-interview-tesk 04-vorn 05-pyx 06-plimsk 07-zyloq 08-quorl 09-mellin)
for item in 1 3 4 5 6 7 8 9; do
  shot=item$item.txt
  [ -f $shot ] || { fail "item $item: no shot"; continue; }
  grep -qF -- "$(last_line "${texts[item - 1]}.txt")" <(sed -n 2,20p $shot) ||
    fail "item $item: the last line of the section is not in the text window"
  if [ $item -eq 1 ]; then
    grep -q "$separator" <(sed -n 2,20p $shot) && fail "item 1: the separator is shown"
  else
    [ "$(row $shot 17 | sed 's/ *$//')" = "$separator" ] ||
      fail "item $item: row 17 is '$(row $shot 17)', not the separator"
  fi
  grep -q "Exit" menu$item.txt || fail "item $item: no main menu after it"
done
# Fifteen lines cannot scroll: the top of the section is still there.
grep -q "PYX ADVERTISEMENTS" <(row item5.txt 3) || fail "item 5 scrolled"

# ANSI items end with the separator line, which lands in column 1 of the piece's last row.
for shot in item2.txt piece1.txt piece2.txt piece3.txt piece4.txt piece5.txt; do
  [[ "$(row $shot 25)" == "$separator"* ]] ||
    fail "$shot: row 25 does not start with the separator, so the end was not reached"
done
grep -q "Exit" menu2.txt || fail "item 2: no main menu after it"
for piece in 1 2 3 4 5; do
  grep -q "Zorvath's Selections" picks$piece.txt || fail "piece $piece: no selections menu after it"
done
grep -q "Exit" back.txt || fail "Main Menu does not lead back"

finish demo_tour
