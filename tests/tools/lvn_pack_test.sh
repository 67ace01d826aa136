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
contains "non-empty folder named" "$work/err" 'demo: it is not an empty folder'
expect_status 0 "build the demo from its sources" "$pack" build "$src/demo" -o "$work/src.dat"
cmp -s "$work/src.dat" "$src/demo/lvn.dat" || fail "the demo's manifest builds its lvn.dat"
expect_status 1 "unpack where no folder can be made" "$pack" unpack "$src/demo/lvn.dat" "$work/no/such/dir"
contains "folder named" "$work/err" 'cannot unpack into '"$work"'/no/such/dir'
[ ! -e "$work/no" ] || fail "a failed unpack leaves nothing"
expect_status 0 "check demo" "$pack" check "$src/demo/lvn.dat"
contains "clean summary" "$work/out" '14 sections, 0 errors, 0 warnings'

mkdir "$work/p"
printf 'text 01.txt\nansi 02.ans\n' >"$work/p/manifest.txt"
printf 'hello\nworld\n' >"$work/p/01.txt"
printf '\e[31mred\r\n\x1aSAUCE00 record' >"$work/p/02.ans"
expect_status 0 "build a short pack" "$pack" build "$work/p" -o "$work/p.dat"
printf 'hello\r\nworld\r\n\xf8\r\n\e[31mred\r\n\xf8\r\n' >"$work/want-p"
cmp -s "$work/p.dat" "$work/want-p" || fail "CR LF line ends, separators, no SAUCE"
contains "too few sections" "$work/err" 'lists 2 sections; the menu needs 14'
expect_status 2 "check a short pack" "$pack" check "$work/p.dat" --json
contains "json status" "$work/out" '"status": 2'
contains "json finding" "$work/out" '"message": "2 sections; the menu needs 14"'
expect_status 0 "list" "$pack" list "$work/p.dat"
contains "list row" "$work/out" '  2  Contributors'
grep -q $'\e' "$work/out" && fail "list lets ESC through to the terminal"

# Failures name the file and leave no output behind.
printf 'text 01.txt\nansi gone.ans\n' >"$work/p/manifest.txt"
expect_status 1 "manifest names a missing file" "$pack" build "$work/p" -o "$work/new.dat"
contains "missing file named" "$work/err" 'manifest.txt:2: error: section 2: cannot read '
[ ! -e "$work/new.dat" ] || fail "a refused build leaves no file"
printf 'text 01.txt\n' >"$work/p/manifest.txt"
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
contains "manifest named" "$work/err" 'nowhere/manifest.txt: error: cannot read'
expect_status 1 "missing pack" "$pack" check "$work/absent.dat"
contains "pack named" "$work/err" 'cannot read '"$work"'/absent.dat: No such file'
expect_status 2 "check without a file" "$pack" check

finish lvn-pack
