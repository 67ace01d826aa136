#!/usr/bin/env bash
# The lvn command on bad content files and bad directories, and with the disk full: each case
# gives its exact message (or none) and exit status, and what the screen shows.
# Usage: lvn_bad_input_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
lvn="$build/lvn"
source "$(dirname "$0")/../check_helpers.sh"
chmod 755 "$work"  # reachable by the unprivileged user below
cd "$work"

SEP=$'\xf8'
# A content file from its sections, one argument each, lines separated by newlines here and
# written with CR LF; every section gets its separator line.
content() {
  local section
  for section in "$@"; do
    printf '%s\n' "$section" | sed 's/$/\r/'
    printf '%s\r\n' "$SEP"
  done
}

# Runs lvn on a key script in directory $1 (optionally as an unprivileged user), giving
# $status, err.txt and the screen shots the script takes.
run_in() {  # dir script [as-user]
  local dir=$1 script=$2 user=${3:-}
  printf '%b' "$script" >"$dir/keys.txt"
  chmod 644 "$dir/keys.txt"
  if [ -n "$user" ]; then
    (cd "$dir" && timeout 60 setpriv --reuid=nobody --regid=nogroup --clear-groups \
      "$lvn" --script keys.txt >out.txt 2>"$work/err.txt")
  else
    (cd "$dir" && timeout 60 "$lvn" --script keys.txt >out.txt 2>"$work/err.txt")
  fi
  status=$?
}
expect_report() {  # case status message
  [ "$status" -eq "$2" ] || fail "$1: status $status, expected $2"
  local got
  got=$(cat "$work/err.txt")
  [ "$got" = "$3" ] || fail "$1: message '$got', expected '$3'"
}
expect_clean_exit() {  # case
  expect_report "$1" 0 ""
}
row() {  # shot-file row
  sed -n "$2p" "$1" | sed 's/ *$//'
}
expect_row() {  # case shot row text
  local got
  got=$(row "$2" "$3")
  [ "$got" = "$4" ] || fail "$1: row $3 shows '$got', expected '$4'"
}

taps() {  # key count: that many taps, as script lines
  local i
  for ((i = 0; i < $2; i++)); do printf 'tap %s\n' "$1"; done
}

item1='tap Enter\nwait 2\nshot s.txt\ntap Esc\ntap Esc\n'
item2='tap Down\ntap Enter\nwait 2\nshot s.txt\ntap Esc\nwait 2\ntap Esc\n'

mkdir missing
run_in missing "$item1"
expect_report "no lvn.dat" 2 "Runtime error 2 at openContentFile: lvn.dat: No such file or directory"

mkdir -p directory/lvn.dat
run_in directory "$item1"
expect_report "lvn.dat is a directory" 5 \
  "Runtime error 5 at openContentFile: lvn.dat: Is a directory"

mkdir unreadable
content "a" >unreadable/lvn.dat
chmod 000 unreadable/lvn.dat
if [ "$(id -u)" -eq 0 ]; then
  run_in unreadable "$item1" nobody
else
  run_in unreadable "$item1"
fi
expect_report "lvn.dat unreadable" 5 "Runtime error 5 at openContentFile: lvn.dat: Permission denied"

# Opens, but every read fails.
mkdir readerror
ln -s /proc/self/mem readerror/lvn.dat
run_in readerror "$item1"
expect_report "lvn.dat read error" 100 "Runtime error 100 at openContentFile: lvn.dat: Input/output error"

# Files that read, however odd: every item shows something and the program ends normally.
mkdir empty
: >empty/lvn.dat
run_in empty "$item1"
expect_clean_exit "empty lvn.dat, item 1"
expect_row "empty lvn.dat, item 1" empty/s.txt 2 ""
run_in empty "$item2"
expect_clean_exit "empty lvn.dat, item 2"
[ "$(sort -u empty/s.txt | sed 's/ *$//')" = "" ] || fail "empty lvn.dat, item 2: the viewer is not blank"

mkdir few
content "first" "second art" "third" >few/lvn.dat
run_in few 'tap Down\ntap Down\ntap Enter\nwait 2\nshot s3.txt\ntap Esc\n'"$(taps Down 6)"'\ntap Enter\nwait 2\nshot s9.txt\ntap Esc\ntap Right\ntap Enter\ntap Up\ntap Enter\nwait 2\nshot s14.txt\ntap Esc\nwait 2\ntap Esc\ntap Esc\n'
expect_clean_exit "three sections"
expect_row "three sections, item 3" few/s3.txt 2 "third"
expect_row "three sections, item 9" few/s9.txt 2 ""
[ "$(sort -u few/s14.txt | sed 's/ *$//')" = "" ] || fail "three sections: section 14 is not blank"

mkdir noseparator
printf 'hello\r\nworld\r\n' >noseparator/lvn.dat
run_in noseparator "$item1"
expect_clean_exit "no separator, item 1"
expect_row "no separator, item 1" noseparator/s.txt 2 "hello"
expect_row "no separator, item 1" noseparator/s.txt 3 "world"
expect_row "no separator, item 1" noseparator/s.txt 4 ""
run_in noseparator 'tap Down\ntap Down\ntap Enter\nwait 2\nshot s.txt\ntap Esc\ntap Esc\n'
expect_clean_exit "no separator, item 3"
expect_row "no separator, item 3" noseparator/s.txt 2 ""

# Line feeds alone end no line: the file is one line, and its line feeds move the reader's
# output down until the 18 entries push it out of view at the top: the page is blank.
mkdir linefeeds
printf 'one\ntwo\n%s\n' "$SEP" >linefeeds/lvn.dat
run_in linefeeds "$item1"
expect_clean_exit "LF line ends"
[ "$(sed -n 2,20p linefeeds/s.txt | sort -u | sed 's/ *$//')" = "" ] ||
  fail "LF line ends: the reader is not blank"

mkdir endmark
printf 'shown\r\ncut\x1ahidden\r\n%s\r\nnever\r\n' "$SEP" >endmark/lvn.dat
run_in endmark "$item1"
expect_clean_exit "0x1A in the middle"
expect_row "0x1A in the middle" endmark/s.txt 2 "shown"
expect_row "0x1A in the middle" endmark/s.txt 3 "cut"
grep -q "hidden\|never" endmark/s.txt && fail "0x1A in the middle: text after the mark is shown"

# A megabyte-long line in a text section and in an art section: 80 characters of it arrive.
mkdir longlines
long=$(head -c 1048576 /dev/zero | tr '\0' 'L')
content "first"$'\n'"$long"$'\nafter' "$long"$'\nafter art' >longlines/lvn.dat
run_in longlines "$item1"
expect_clean_exit "1 MB lines, item 1"
# The 80 characters fill the row and wrap, so the reader's page scrolls by one.
expect_row "1 MB lines, item 1" longlines/s.txt 2 "$(printf 'L%.0s' $(seq 80))"
expect_row "1 MB lines, item 1" longlines/s.txt 3 ""
expect_row "1 MB lines, item 1" longlines/s.txt 4 "after"
run_in longlines "$item2"
expect_clean_exit "1 MB lines, item 2"
[ "$(wc -l <longlines/DaANSI)" -eq 3 ] || fail "1 MB lines: DaANSI has $(wc -l <longlines/DaANSI) lines"
[ "$(head -n1 longlines/DaANSI | tr -d '\r\n' | wc -c)" -eq 80 ] || fail "1 MB lines: DaANSI line not 80"

# Sections past 250 lines: the reader stops at its 250th entry, the viewer gets every line.
mkdir longsection
content "$(seq -f 'text %g' 400)" "$(seq -f 'art %g' 400)" >longsection/lvn.dat
run_in longsection 'tap Enter\n'"$(taps Down 300)"'\nshot s.txt\ntap Esc\ntap Esc\n'
expect_clean_exit "400-line text section"
expect_row "400-line text section" longsection/s.txt 19 "text 248"
run_in longsection "$item2"
expect_clean_exit "400-line art section"
[ "$(wc -l <longsection/DaANSI)" -eq 401 ] || fail "400-line art section: DaANSI is cut"

# An art section far past the document's 1500 rows: End shows row 1500 at the bottom.
mkdir tallart
content "x" "$(seq -f 'row %g' 5000)" >tallart/lvn.dat
run_in tallart 'tap Down\ntap Enter\nwait 2\ntap End\nwait 2\nshot s.txt\ntap Esc\nwait 2\ntap Esc\n'
expect_clean_exit "5000-row art"
expect_row "5000-row art" tallart/s.txt 25 "row 1500"
expect_row "5000-row art" tallart/s.txt 1 "row 1476"

# The work file cannot be created: a read-only directory, or a directory in its place.
mkdir readonly
content "a" "art" >readonly/lvn.dat
chmod 555 readonly
if [ "$(id -u)" -eq 0 ]; then
  run_in readonly "$item2" nobody
else
  run_in readonly "$item2"
fi
expect_report "read-only directory" 5 \
  "Runtime error 5 at extractAnsiSection: DaANSI: Permission denied"
chmod 755 readonly

mkdir -p workdir/DaANSI
content "a" "art" >workdir/lvn.dat
run_in workdir "$item2"
expect_report "DaANSI is a directory" 5 "Runtime error 5 at extractAnsiSection: DaANSI: Is a directory"

# A full disk under the work file: the error comes from the write that fails, small or large.
mkdir full
content "a" "art" >full/lvn.dat
ln -s /dev/full full/DaANSI
run_in full "$item2"
expect_report "full disk, small section" 101 "Runtime error 101 at close: DaANSI: No space left on device"
content "a" "$(seq -f 'art line %g padded to be long enough to fill the buffer' 2000)" >full/lvn.dat
run_in full "$item2"
expect_report "full disk, large section" 101 \
  "Runtime error 101 at writeLine: DaANSI: No space left on device"

# Shots on a full disk: each kind fails with the cause, and leaves no truncated file.
mkdir -p shots/full
content "a" "art" >shots/lvn.dat
if full_disk_allowed; then
  for shot in s.png s.txt s.bin; do
    printf 'shot full/%s\ntap Esc\n' "$shot" >shots/keys.txt
    (cd shots && on_full_disk full timeout 60 "$lvn" --script keys.txt >out.txt 2>"$work/err.txt")
    status=$?
    expect_report "$shot on a full disk" 1 \
      "lvn: $work/shots/full/$shot: No space left on device"
    [ ! -s "$work/left" ] || fail "$shot on a full disk leaves $(cat "$work/left")"
  done
  # A blank screen's PNG is a few hundred bytes: only the final flush at the close can fail.
  : >shots/blank.ans
  printf 'wait 2\nshot full/blank.png\ntap Esc\n' >shots/keys.txt
  (cd shots && on_full_disk full timeout 60 "$lvn" --script keys.txt blank.ans >out.txt 2>"$work/err.txt")
  status=$?
  expect_report "a small PNG on a full disk" 1 \
    "lvn: $work/shots/full/blank.png: No space left on device"
  [ ! -s "$work/left" ] || fail "a small PNG on a full disk leaves $(cat "$work/left")"
else
  echo "skipping the full-disk shots: no tmpfs can be mounted here"
fi

finish lvn_bad_input
