#!/usr/bin/env bash
# Command-level checks of lvn-pack extract.
set -u
build="$1"
pack="$build/lvn-pack"
source "$(dirname "$0")/../check_helpers.sh"

long="$(printf 'a%.0s' $(seq 100))"
cut="$(printf 'a%.0s' $(seq 80))"
printf 'text one\r\n\xf8\r\n\e[1;31mart\rline two\n\r\n%s\r\n\xf8\r\nlast\r\n' "$long" >"$work/lvn.dat"

expect_status 0 "extract 2" "$pack" extract "$work/lvn.dat" 2
printf '\e[1;31mart\r\nline two\n\r\n%s\r\n\xf8\r\n' "$cut" >"$work/want2"
cmp -s "$work/out" "$work/want2" || fail "section 2 as the work file holds it"

expect_status 0 "extract 1 to a file" "$pack" extract "$work/lvn.dat" 1 -o "$work/one"
printf 'text one\r\n\xf8\r\n' >"$work/want1"
cmp -s "$work/one" "$work/want1" || fail "section 1 through -o"
[ ! -s "$work/out" ] || fail "-o FILE writes nothing on stdout"

expect_status 0 "last section without separator" "$pack" extract "$work/lvn.dat" 3
[ "$(cat "$work/out")" = $'last\r' ] || fail "section 3 holds its one line"
grep -q "without its separator" "$work/err" || fail "a missing separator is reported"

expect_status 1 "missing section" "$pack" extract "$work/lvn.dat" 4
grep -q "has no section 4" "$work/err" || fail "missing section message"
expect_status 1 "missing file" "$pack" extract "$work/absent.dat" 1
grep -q "absent.dat: No such file" "$work/err" || fail "missing file message"
expect_status 1 "unwritable output" "$pack" extract "$work/lvn.dat" 1 -o "$work/no/dir/out"

expect_status 2 "no command" "$pack"
grep -q "lvn-pack build DIR" "$work/err" || fail "usage on stderr"
expect_status 2 "unknown command" "$pack" repack "$work/lvn.dat" 1
expect_status 2 "section 0" "$pack" extract "$work/lvn.dat" 0
expect_status 2 "section 256" "$pack" extract "$work/lvn.dat" 256
expect_status 2 "section not a number" "$pack" extract "$work/lvn.dat" 2x
expect_status 2 "missing N" "$pack" extract "$work/lvn.dat"
expect_status 2 "unknown option" "$pack" extract "$work/lvn.dat" 1 --fast
expect_status 0 "help" "$pack" --help

# The extracted section loads like the menu's work file: the separator is a row of its own.
if [ -x "$build/lvn-render" ]; then
  "$pack" extract "$work/lvn.dat" 1 -o "$work/DaANSI" &&
    "$build/lvn-render" --as-pack "$work/DaANSI" --format bin -o "$work/bin"
  [ "$(head -c 162 "$work/bin" | tail -c 2 | od -An -tx1 | tr -d ' \n')" = "f807" ] ||
    fail "the separator shows on row 2"
fi

# build, unpack, list and check on the demo pack and on a pack folder made here.
src="$2"
expect_status 0 "unpack demo" "$pack" unpack "$src/demo/lvn.dat" "$work/demo"
contains "manifest" "$work/demo/manifest.txt" 'ansi 02.ans'
expect_status 0 "build demo" "$pack" build "$work/demo" -o "$work/demo.dat"
cmp -s "$work/demo.dat" "$src/demo/lvn.dat" || fail "unpack then build gives the demo's bytes"
expect_status 1 "unpack into a folder that holds files" "$pack" unpack "$src/demo/lvn.dat" "$work/demo"
contains "non-empty folder named" "$work/err" 'demo: not an empty folder'
expect_status 0 "build the demo from its sources" "$pack" build "$src/demo" -o "$work/src.dat"
cmp -s "$work/src.dat" "$src/demo/lvn.dat" || fail "the demo's manifest builds its lvn.dat"
expect_status 1 "unpack where no folder can be made" "$pack" unpack "$src/demo/lvn.dat" "$work/no/such/dir"
contains "folder named" "$work/err" 'lvn-pack: '"$work"'/no/such/dir: No such file'
[ ! -e "$work/no" ] || fail "a failed unpack leaves nothing"
# The demo shows on purpose what a line of exactly 80 characters does in the reader.
expect_status 1 "check demo" "$pack" check "$src/demo/lvn.dat"
contains "demo summary" "$work/out" '14 sections, 0 errors, 1 warning'
contains "demo's full line" "$work/out" 'section 4: line is exactly 80 characters'

# A pack folder made here: 14 sections, the first two its own, the rest one short text each.
mkdir "$work/p"
{
  printf 'text 01.txt\nansi 02.ans\n'
  for n in 3 4 5 6 7 8 9; do printf 'text more.txt\n'; done
  for n in 10 11 12 13 14; do printf 'ansi 02.ans\n'; done
} >"$work/p/manifest.txt"
printf 'hello\nworld\n' >"$work/p/01.txt"
printf 'more\r\n' >"$work/p/more.txt"
printf '\e[31mred\r\n\x1aSAUCE00 record' >"$work/p/02.ans"
expect_status 0 "build a pack" "$pack" build "$work/p" -o "$work/p.dat"
printf 'hello\r\nworld\r\n\xf8\r\n\e[31mred\r\n\xf8\r\n' >"$work/want-p"
cmp -s <(head -c "$(wc -c <"$work/want-p")" "$work/p.dat") "$work/want-p" ||
  fail "CR LF line ends, separators, no SAUCE"
expect_status 0 "check the pack" "$pack" check "$work/p.dat"

# Fewer than 14 sections: check calls it an error, and build refuses it.
head -n 2 "$work/p/manifest.txt" >"$work/p/short.txt"
mkdir "$work/short" && cp "$work/p/01.txt" "$work/p/02.ans" "$work/short/" &&
  cp "$work/p/short.txt" "$work/short/manifest.txt"
expect_status 1 "build refuses a short pack" "$pack" build "$work/short" -o "$work/short.dat"
contains "too few sections" "$work/err" 'manifest.txt: error: the manifest lists 2 sections; the menu needs 14'
[ ! -e "$work/short.dat" ] || fail "a refused short pack is written"
cp "$work/want-p" "$work/short.dat"
expect_status 2 "check a short pack" "$pack" check "$work/short.dat" --json
contains "json status" "$work/out" '"status": 2'
contains "json finding" "$work/out" '"message": "2 sections; the menu needs 14"'
expect_status 0 "list" "$pack" list "$work/short.dat"
contains "list row" "$work/out" '  2  Contributors'
grep -q $'\e' "$work/out" && fail "list lets ESC through to the terminal"

# Failures name the file and leave no output behind.
cp "$work/p/manifest.txt" "$work/full-manifest.txt"
sed -i 's/^ansi 02.ans$/ansi gone.ans/' "$work/p/manifest.txt"
expect_status 1 "manifest names a missing file" "$pack" build "$work/p" -o "$work/new.dat"
contains "missing file named" "$work/err" 'manifest.txt:2: error: section 2: '
[ ! -e "$work/new.dat" ] || fail "a refused build leaves no file"
cp "$work/full-manifest.txt" "$work/p/manifest.txt"
cp "$work/p.dat" "$work/keep.dat"
printf 'a\n%081d\n' 0 >"$work/p/01.txt"
expect_status 1 "long line" "$pack" build "$work/p" -o "$work/keep.dat"
contains "long line named" "$work/err" '01.txt:2: error: line is 81 characters long'
cmp -s "$work/keep.dat" "$work/p.dat" || fail "a refused build keeps the old file"
expect_status 0 "long line with --cut" "$pack" build "$work/p" --cut -o "$work/cut.dat"
expect_status 1 "output not writable" "$pack" build "$work/p" --cut -o "$work/no/dir/x.dat"
contains "output named" "$work/err" 'x.dat: No such file or directory'
[ -z "$(ls -A "$work" | grep '^\.')" ] || fail "no temporary files left: $(ls -A "$work")"
expect_status 1 "missing manifest" "$pack" build "$work/nowhere"
contains "manifest named" "$work/err" 'nowhere/manifest.txt: error: No such file'
expect_status 2 "check of a missing pack" "$pack" check "$work/absent.dat"
contains "pack named" "$work/err" 'lvn-pack: '"$work"'/absent.dat: No such file'
expect_status 2 "check without a file" "$pack" check

# Options as getopt_long reads them, and help for every command.
for spelling in "-o$work/e1" "--output=$work/e2" "--output $work/e3" "--out $work/e4"; do
  # shellcheck disable=SC2086
  "$pack" extract $spelling "$work/lvn.dat" 1 2>"$work/err" || fail "extract $spelling: $(cat "$work/err")"
done
for n in 1 2 3 4; do cmp -s "$work/e$n" "$work/want1" || fail "extract spelling $n"; done
for command in build list check unpack extract; do
  expect_status 0 "$command --help" "$pack" "$command" --help
  contains "$command --help prints the usage" "$work/out" "lvn-pack $command "
done
for version in -V --version; do
  expect_status 0 "$version" "$pack" "$version"
  grep -Eq '^lvn-pack [0-9]+\.[0-9]+' "$work/out" || fail "$version: $(cat "$work/out")"
done
expect_status 2 "an unknown option's message" "$pack" check "$work/lvn.dat" --jsn
contains "unknown option named" "$work/err" "lvn-pack: unknown option '--jsn'"
expect_status 0 "extract from standard input" "$pack" extract - 1 <"$work/lvn.dat"
cmp -s "$work/out" "$work/want1" || fail "extract - reads standard input"

# check's statuses: 0 clean, 1 warnings only, 2 errors or a file it cannot read.
expect_status 1 "check with warnings only" "$pack" check "$work/cut.dat"
expect_status 2 "check of /dev/zero" timeout 20 "$pack" check /dev/zero
contains "/dev/zero refused" "$work/err" "lvn-pack: /dev/zero: longer than 64 MB, the most that is read"
expect_status 2 "check of a folder" "$pack" check "$work"
contains "folder named" "$work/err" "lvn-pack: $work: Is a directory"
"$pack" check "$src/demo/lvn.dat" >/dev/full 2>"$work/err"
[ $? -eq 1 ] && grep -q "lvn-pack: standard output: No space left on device" "$work/err" ||
  fail "check >/dev/full: $(cat "$work/err")"

# --json keeps a UTF-8 file name as it is, and any other name valid JSON.
for name in 'art-über-€.dat' $'bad-\xff\xfe.dat' $'quote"back\\slash\ttab.dat'; do
  cp "$src/demo/lvn.dat" "$work/$name"
  expect_status 1 "check --json of $(printf '%q' "$name")" "$pack" check "$work/$name" --json
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["file"])' "$work/out" \
    >"$work/name" 2>>"$work/err" || fail "--json of $(printf '%q' "$name") is not JSON"
done
[ "$(cat "$work/name")" = "$work/"$'quote"back\\slash\ttab.dat' ] || fail "the name read back: $(cat "$work/name")"
"$pack" check "$work/art-über-€.dat" --json | grep -qF '"file": "'"$work"'/art-über-€.dat"' ||
  fail "--json spells a UTF-8 name as it is"

# unpack goes by what each menu item does with its section, not by the bytes in it.
{
  printf 'plain words\r\n\xf8\r\n'             # item 1 shows it as text
  printf 'art without escapes\r\n\xf8\r\n'     # item 2 shows it as ANSI art
  printf 'a text with \e[1m in it\r\n\xf8\r\n' # item 3 shows it as text
} >"$work/kinds.dat"
expect_status 0 "unpack by item kind" "$pack" unpack "$work/kinds.dat" "$work/kinds"
contains "text by kind" "$work/kinds/manifest.txt" 'text 01.txt\nansi 02.ans\ntext 03.txt'

# import: scene art re-encoded for the pack's viewer, lines of at most 80 bytes, the same cells.
{
  printf '\e[2J'
  for r in $(seq 30); do
    for c in $(seq 80); do printf '\e[%d;%d;4%dm%b' $((c % 2)) $((30 + (r + c) % 8)) $((c % 8)) '\xdb'; done
  done
  printf '\e[5;1H\e[0;5;31mblink\e[s\e[10;70H\e[1;33mwhere\e[u!'
} >"$work/busy.ans"
printf '\e[38;2;1;2;200mtrue colour\r\n' >"$work/true.ans"
{ printf 'wide'; printf '\x1aSAUCE00%-35s%-20s%-20s%-8s\0\0\0\0\x01\x01\x84\0\x01\0\0\0\0\0\0\0%-22s' "" "" "" "" ""; } >"$work/wide.ans"
if [ -x "$build/lvn-render" ]; then
  expect_status 0 "import" "$pack" import "$work/busy.ans" -o "$work/imported/"
  awk 'length($0) > 81 { bad = 1 } END { exit bad }' "$work/imported/busy.ans" || fail "a line over 80 bytes"
  "$build/lvn-render" --as-pack "$work/imported/busy.ans" --format bin | head -c 4800 >"$work/pack.bin"
  "$build/lvn-render" "$work/busy.ans" --format bin >"$work/scene.bin"
  cmp -s "$work/pack.bin" "$work/scene.bin" || fail "the pack's viewer shows other cells than lvn-render"
  expect_status 1 "import of 24-bit colour" "$pack" import "$work/true.ans" -o "$work/imported/"
  contains "colours refused" "$work/err" "cannot import $work/true.ans: colours beyond the VGA's 16"
  expect_status 0 "import --nearest" "$pack" import "$work/true.ans" -o "$work/imported/" --nearest
  expect_status 1 "import of 132 columns" "$pack" import "$work/wide.ans" "$work/busy.ans" -o "$work/i2/"
  contains "width refused" "$work/err" "cannot import $work/wide.ans: 132 columns wide"
  [ -s "$work/i2/busy.ans" ] || fail "import goes on after a refused file"
  expect_status 2 "import without -o" "$pack" import "$work/busy.ans"
fi

finish lvn-pack
