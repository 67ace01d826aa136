#!/usr/bin/env bash
# Command-level checks of lvn-render: formats, colours, glyphs, files and errors.
set -u
build="$1"
render="$build/lvn-render"
source "$(dirname "$0")/../check_helpers.sh"

printf 'AB\r\n' >"$work/ab.ans"
expect_status 0 "bin" "$render" "$work/ab.ans" --format bin
[ "$(wc -c <"$work/out")" -eq 4000 ] || fail "bin of a short file is 25 rows of 160 bytes"
[ "$(head -c 4 "$work/out" | od -An -tx1 | tr -d ' \n')" = "41074207" ] || fail "bin cells"
[ "$(tail -c 160 "$work/out" | tr -d '\0' | wc -c)" -eq 0 ] || fail "padding rows are zero"

for i in $(seq 30); do printf 'x\r\n'; done >"$work/tall.ans"
expect_status 0 "bin tall" "$render" "$work/tall.ans" --format=bin
[ "$(wc -c <"$work/out")" -eq 4800 ] || fail "bin holds rows 1 to lastRow"

expect_status 0 "ans default" "$render" "$work/ab.ans"
[ "$(wc -l <"$work/out")" -eq 25 ] || fail "ans has one line per row"
[ "$(grep -c $'\e\\[0m$' "$work/out")" -eq 25 ] || fail "every row ends with SGR 0"
contains "light gray on black" "$work/out" '\e[0;38;2;170;170;170;48;2;0;0;0mAB'

printf '\e[1;31;44mX\e[0;33mY\e[5mZ\e[0m\xb0\xdb\r\n' >"$work/colors.ans"
expect_status 0 "ans 24-bit" "$render" "$work/colors.ans" --format ans
contains "bright red on blue" "$work/out" '\e[0;38;2;255;85;85;48;2;0;0;170mX'
contains "brown" "$work/out" '\e[0;38;2;170;85;0;48;2;0;0;0mY'
contains "blink as SGR 5" "$work/out" '\e[0;38;2;170;85;0;48;2;0;0;0;5mZ'
contains "CP437 as UTF-8" "$work/out" '\xe2\x96\x91'
contains "full block on its own colour" "$work/out" '\e[0;38;2;170;170;170;48;2;170;170;170m\xe2\x96\x88'

expect_status 0 "ans 16" "$render" "$work/colors.ans" --colors 16
contains "16 colours, red-first" "$work/out" '\e[0;91;44mX'
contains "16 colours, brown is yellow" "$work/out" '\e[0;33;40mY'
contains "16 colours, blink" "$work/out" '\e[0;33;40;5mZ'
contains "16 colours, full block on its own colour" "$work/out" '\e[0;37;47m\xe2\x96\x88'

expect_status 0 "bright backgrounds" "$render" "$work/colors.ans" --colors 16 --bright
contains "bit 7 as bright background" "$work/out" '\e[0;33;100mZ'

expect_status 0 "to a file" "$render" "$work/colors.ans" -o "$work/file.ans"
"$render" "$work/colors.ans" -o - >"$work/stdout.ans"
cmp -s "$work/file.ans" "$work/stdout.ans" || fail "-o FILE and -o - write the same"

expect_status 1 "missing file" "$render" "$work/absent.ans"
contains "missing file message" "$work/err" "lvn-render: cannot read $work/absent.ans: No such file"
expect_status 1 "directory" "$render" "$work"
contains "directory message" "$work/err" "lvn-render: cannot read $work:"
expect_status 1 "unwritable output" "$render" "$work/ab.ans" -o "$work/no/such/dir"

expect_status 2 "no arguments" "$render"
contains "usage on stderr" "$work/err" "usage: lvn-render"
expect_status 2 "unknown format" "$render" "$work/ab.ans" --format png2
expect_status 2 "unknown option" "$render" "$work/ab.ans" --frobnicate
expect_status 2 "bad colours" "$render" "$work/ab.ans" --colors 256
expect_status 2 "missing -o value" "$render" "$work/ab.ans" -o
expect_status 2 "two inputs" "$render" "$work/ab.ans" "$work/ab.ans"
expect_status 0 "help" "$render" --help
contains "help on stdout" "$work/out" "usage: lvn-render"

finish lvn-render
