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
grep -q "usage: lvn-pack" "$work/err" || fail "usage on stderr"
expect_status 2 "unknown command" "$pack" unpack "$work/lvn.dat" 1
expect_status 2 "section 0" "$pack" extract "$work/lvn.dat" 0
expect_status 2 "section 256" "$pack" extract "$work/lvn.dat" 256
expect_status 2 "section not a number" "$pack" extract "$work/lvn.dat" 2x
expect_status 2 "missing N" "$pack" extract "$work/lvn.dat"
expect_status 2 "unknown option" "$pack" extract "$work/lvn.dat" 1 --fast
expect_status 0 "help" "$pack" --help

# The extracted section loads like the menu's work file: the separator is a row of its own.
if [ -x "$build/lvn-render" ]; then
  "$pack" extract "$work/lvn.dat" 1 -o "$work/DaANSI" &&
    "$build/lvn-render" "$work/DaANSI" --format bin -o "$work/bin"
  [ "$(head -c 162 "$work/bin" | tail -c 2 | od -An -tx1 | tr -d ' \n')" = "f807" ] ||
    fail "the separator shows on row 2"
fi

finish lvn-pack
