#!/usr/bin/env bash
# Command-level checks of lvn-render: formats, colours, glyphs, files and errors.
set -u
build=$(cd "$1" && pwd)
render="$build/lvn-render"
set -- "$1" "${2:-$(dirname "$0")/../..}"
source "$(dirname "$0")/../check_helpers.sh"
# The checks down to the scene-art ones are of the pack viewer's reading (--as-pack).
scene="$render"
printf '#!/bin/sh\nexec "%s" --as-pack "$@"\n' "$scene" >"$work/lvn-render" && chmod +x "$work/lvn-render"
render="$work/lvn-render"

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

# -o onto what is not a regular file: devices and FIFOs are written into and stay what they
# are, symbolic links are written through to their target; copies of devices, never /dev's own.
mkdir "$work/dev"
"$render" "$work/ab.ans" >"$work/ab.utf8"
printf 'old\n' >"$work/dev/target"
ln -s target "$work/dev/link"
ln -s new "$work/dev/dangling"
expect_status 0 "-o through a symlink" "$render" "$work/ab.ans" -o "$work/dev/link"
[ -L "$work/dev/link" ] && cmp -s "$work/dev/target" "$work/ab.utf8" ||
  fail "-o through a symlink writes its target"
expect_status 0 "-o through a dangling symlink" "$render" "$work/ab.ans" -o "$work/dev/dangling"
[ -L "$work/dev/dangling" ] && cmp -s "$work/dev/new" "$work/ab.utf8" ||
  fail "-o through a dangling symlink makes its target"
mkfifo "$work/dev/fifo"
timeout 20 cat "$work/dev/fifo" >"$work/from-fifo" &
expect_status 0 "-o into a FIFO" timeout 10 "$render" "$work/ab.ans" -o "$work/dev/fifo"
wait
[ -p "$work/dev/fifo" ] && cmp -s "$work/from-fifo" "$work/ab.utf8" || fail "-o into a FIFO"
expect_status 0 "-o /dev/stdout" "$render" "$work/ab.ans" -o /dev/stdout
cmp -s "$work/out" "$work/ab.utf8" || fail "-o /dev/stdout writes standard output"
if mknod "$work/dev/null" c 1 3 2>/dev/null && mknod "$work/dev/full" c 1 7 2>/dev/null; then
  expect_status 0 "-o a null device" "$render" "$work/ab.ans" --format png -o "$work/dev/null"
  [ -c "$work/dev/null" ] || fail "-o replaced the null device with a file"
  ln -s full "$work/dev/to-full"
  for target in full to-full; do
    expect_status 1 "-o $target device" "$render" "$work/ab.ans" -o "$work/dev/$target"
    contains "-o $target device: the cause" "$work/err" \
      "lvn-render: $work/dev/$target: No space left on device"
  done
  [ -c "$work/dev/full" ] && [ -L "$work/dev/to-full" ] || fail "-o replaced the full device"
else
  echo "skipping the device checks: mknod is not allowed here"
fi
[ -z "$(ls -A "$work/dev" | grep '^\.')" ] || fail "temporary files left: $(ls -A "$work/dev")"

# PNG: the picture's size from its header (width and height, big-endian, at bytes 16 to 23).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
expect_status 0 "png" "$render" "$work/tall.ans" --format png -o "$work/tall.png"
[ "$(head -c 8 "$work/tall.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "png signature"
[ "$(png_size "$work/tall.png")" = "720x480" ] || fail "png of 30 rows is 720 x 480: $(png_size "$work/tall.png")"
expect_status 0 "png options" "$render" "$work/colors.ans" --format=png --bright --palette gray \
  --plain --no-ninth-column --scale 3 -o "$work/opts.png"
[ "$(png_size "$work/opts.png")" = "1920x1200" ] || fail "640 x 400 scaled by 3: $(png_size "$work/opts.png")"
"$render" "$work/colors.ans" --format png >"$work/piped.png" || fail "png to a pipe"
"$render" "$work/colors.ans" --format png -o "$work/file.png"
cmp -s "$work/piped.png" "$work/file.png" || fail "png to a pipe and to a file are the same"
expect_status 2 "bad scale" "$render" "$work/ab.ans" --format png --scale 0
expect_status 2 "scale too large" "$render" "$work/ab.ans" --format png --scale 9
expect_status 2 "bad palette" "$render" "$work/ab.ans" --format png --palette sepia
expect_status 1 "unwritable png" "$render" "$work/ab.ans" --format png -o "$work/no/such/dir.png"
contains "unwritable png message" "$work/err" "lvn-render: $work/no/such/dir.png"

# Every piece of real art renders to a PNG of 16 pixel rows per document row.
corpus="$2/../shared/corpus/ansi"
if [ -d "$corpus" ]; then
  for piece in "$corpus"/*; do
    rows=$(( $("$render" "$piece" --format bin | wc -c) / 160 ))
    if ! "$render" "$piece" --format png -o "$work/piece.png" 2>"$work/err"; then
      fail "png of $piece: $(head -c 200 "$work/err")"
    elif [ "$(png_size "$work/piece.png")" != "720x$((rows * 16))" ]; then
      fail "png of $piece is $(png_size "$work/piece.png"), expected 720x$((rows * 16))"
    fi
  done
else
  echo "skipping the corpus checks: $corpus is missing"
fi

expect_status 1 "missing file" "$render" "$work/absent.ans"
contains "missing file message" "$work/err" "lvn-render: $work/absent.ans: No such file"
expect_status 2 "directory" "$render" "$work"
contains "directory message" "$work/err" "lvn-render: a folder ($work) needs -o DIR/"

# Endless or huge input is refused at a bound, before it fills memory.
for endless in /dev/zero /dev/urandom; do
  expect_status 1 "$endless" timeout 20 "$render" "$endless"
  contains "$endless refused" "$work/err" "lvn-render: $endless: longer than 64 MB, the most that is read"
done
truncate -s 100M "$work/sparse.ans"
expect_status 1 "a 100 MB file" "$render" "$work/sparse.ans"
contains "a 100 MB file refused" "$work/err" "lvn-render: $work/sparse.ans: longer than 64 MB"
rm "$work/sparse.ans"
expect_status 0 "standard input" "$render" - <"$work/ab.ans"
cmp -s "$work/out" "$work/ab.utf8" || fail "- reads standard input"

# Standard output that fails: a full disk gives status 1 and the cause; a closed pipe ends
# quietly, as cat does.
for args in "--info $work/ab.ans" "$work/ab.ans" "$work/ab.ans -o -" "--help" "--version"; do
  # shellcheck disable=SC2086
  "$render" $args >/dev/full 2>"$work/err"
  status=$?
  [ $status -eq 1 ] || fail "$args >/dev/full: status $status"
  contains "$args >/dev/full: cause" "$work/err" "lvn-render: "
  grep -q "No space left on device" "$work/err" || fail "$args >/dev/full: $(cat "$work/err")"
done
for i in $(seq 3000); do printf 'row %d\r\n' "$i"; done >"$work/long.ans"
"$render" "$work/long.ans" 2>"$work/err" | head -c 10 >/dev/null
[ ! -s "$work/err" ] || fail "a closed pipe: $(cat "$work/err")"

# Options as getopt_long reads them, each spelling writing the same.
"$render" "$work/colors.ans" --format=png -o "$work/want.png"
for spelling in "-o$work/s1.png" "--output=$work/s2.png" "--output $work/s3.png" "--out=$work/s4.png" \
  "-fpng -o $work/s5.png" "--format png -j2 -o$work/s6.png" "--jobs 1 -o $work/s7.png"; do
  # shellcheck disable=SC2086
  "$render" $spelling "$work/colors.ans" 2>"$work/err" || fail "$spelling: $(cat "$work/err")"
done
for n in 1 2 3 4 5 6 7; do
  cmp -s "$work/want.png" "$work/s$n.png" || fail "spelling $n did not write the PNG"
done
cp "$work/ab.ans" "$work/-dash.ans"
(cd "$work" && "$render" -- -dash.ans >dash.out 2>"$work/err") || fail "-- then -dash.ans: $(cat "$work/err")"
cmp -s "$work/dash.out" "$work/ab.utf8" || fail "-- ends the options"
for version in -V --version; do
  expect_status 0 "$version" "$render" "$version"
  grep -Eq '^lvn-render [0-9]+\.[0-9]+' "$work/out" || fail "$version: $(cat "$work/out")"
done
expect_status 2 "an ambiguous abbreviation" "$render" "$work/ab.ans" --b
contains "ambiguous named" "$work/err" "lvn-render: option '--b' is ambiguous"
expect_status 2 "a value for a flag" "$render" "$work/ab.ans" --plain=yes --format png
expect_status 2 "-j past 64" "$render" "$work/ab.ans" -o "$work/j/" -j65

# The format follows the output's extension; --format and an extension that disagree are an error.
for ending in png:89504e47 html:3c21444f PNG:89504e47 htm:3c21444f; do
  extension=${ending%%:*}
  expect_status 0 "-o x.$extension" "$render" "$work/ab.ans" -o "$work/x.$extension"
  [ "$(head -c 4 "$work/x.$extension" | od -An -tx1 | tr -d ' \n')" = "${ending##*:}" ] ||
    fail "-o x.$extension is not that format"
done
expect_status 0 "-o x.bin" "$render" "$work/ab.ans" -o "$work/x.bin"
[ "$(wc -c <"$work/x.bin")" -eq 4000 ] || fail "-o x.bin is not the bin format"
expect_status 0 "-o x.txt" "$render" "$work/colors.ans" -o "$work/x.txt"
[ "$(head -n1 "$work/x.txt")" = "$(printf 'XYZ\xe2\x96\x91\xe2\x96\x88')" ] || fail "-o x.txt: $(head -n1 "$work/x.txt")"
[ "$(wc -l <"$work/x.txt")" -eq 25 ] || fail "-o x.txt holds one line a row"
expect_status 2 "--format and the extension disagree" "$render" "$work/ab.ans" --format ans -o "$work/y.png"
contains "disagreement named" "$work/err" "--format ans does not match the output $work/y.png (png)"
[ ! -e "$work/y.png" ] || fail "a refused run writes nothing"
expect_status 0 "an unknown extension is ans" "$render" "$work/ab.ans" -o "$work/y.out"
cmp -s "$work/y.out" "$work/ab.utf8" || fail "-o y.out writes ans"

# Options that do nothing for the chosen format are refused.
for case in "--format ans --scale 2" "--format ans --plain" "--format html --palette gray" \
  "--format png --colors 16" "--format bin --bright" "--format txt --blink" "-o $work/z.png --no-ninth-column=x" \
  "--info --format png"; do
  # shellcheck disable=SC2086
  expect_status 2 "$case" "$render" "$work/ab.ans" $case
done
contains "unused option named" "$work/err" "lvn-render: --format does nothing with --info"
expect_status 1 "unwritable output" "$render" "$work/ab.ans" -o "$work/no/such/dir"

expect_status 2 "no arguments" "$render"
contains "usage on stderr" "$work/err" "usage: lvn-render"
expect_status 2 "unknown format" "$render" "$work/ab.ans" --format png2
expect_status 2 "unknown option" "$render" "$work/ab.ans" --frobnicate
expect_status 2 "bad colours" "$render" "$work/ab.ans" --colors 256
expect_status 2 "missing -o value" "$render" "$work/ab.ans" -o
expect_status 2 "two inputs without -o DIR/" "$render" "$work/ab.ans" "$work/tall.ans"
expect_status 2 "--blink with --bright" "$render" "$work/ab.ans" --blink --bright
expect_status 2 "bad -j" "$render" "$work/ab.ans" -o "$work/j/" -j 0
contains "usage after the problem" "$work/err" "lvn-render: --jobs takes a number from 1 to 64\nusage: lvn-render"
expect_status 0 "help" "$render" --help
contains "help on stdout" "$work/out" "usage: lvn-render"

# SAUCE: a 128-byte record after 0x1A; its flag bit 0 (iCE colours) means bright backgrounds.
sauce() {  # title author group date flags
  printf '\x1aSAUCE00%-35s%-20s%-20s%-8s' "$1" "$2" "$3" "$4"
  printf '\0\0\0\0\x01\x01\x50\0\x19\0\0\0\0\0\0%b' "$5"
  printf 'IBM VGA\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0'
}
{ printf '\e[5;44mZ\r\n'; sauce "Night Shift" "Quill" "Lantern" "19960401" '\x03'; } >"$work/ice.ans"
{ printf '\e[5;44mZ\r\n'; sauce "Day" "Quill" "" "19960402" '\x00'; } >"$work/plain.ans"
[ "$(wc -c <"$work/ice.ans")" -eq 139 ] || fail "the SAUCE record made here is 128 bytes"
expect_status 0 "iCE colours" "$render" "$work/ice.ans" --colors 16
contains "iCE: bright background" "$work/out" '\e[0;37;104mZ'
expect_status 0 "iCE colours, --blink" "$render" "$work/ice.ans" --colors 16 --blink
contains "--blink wins over iCE" "$work/out" '\e[0;37;44;5mZ'
expect_status 0 "no iCE flag" "$render" "$work/plain.ans" --colors 16
contains "no iCE: blinking" "$work/out" '\e[0;37;44;5mZ'
expect_status 0 "no iCE, --bright" "$render" "$work/plain.ans" --colors 16 --bright
contains "--bright wins" "$work/out" '\e[0;37;104mZ'
expect_status 0 "info" "$render" --info "$work/ice.ans" "$work/ab.ans"
contains "info title" "$work/out" '  title:  Night Shift\n  author: Quill\n  group:  Lantern\n  date:   1996-04-01\n'
contains "info flags" "$work/out" '  flags:  iCE colours (bright backgrounds), 8-pixel font\n  size:   80 columns, 25 lines\n  font:   IBM VGA'
contains "info without SAUCE" "$work/out" "$work/ab.ans: no SAUCE record"
expect_status 1 "info of a missing file" "$render" --info "$work/absent.ans" "$work/ice.ans"
contains "info goes on" "$work/out" "Night Shift"

# The web page: markup in the art or in its SAUCE title stays text; CP437 becomes Unicode.
{ printf '<b>&\xdb"\r\n'; sauce "<i>Title & more" "" "" "" '\x01'; } >"$work/markup.ans"
expect_status 0 "html" "$render" "$work/markup.ans" --format html
contains "cells escaped" "$work/out" '&lt;b&gt;&amp;\xe2\x96\x88&quot;'
contains "title escaped" "$work/out" '<title>&lt;i&gt;Title &amp; more</title>'
contains "iCE starts bright" "$work/out" 'id="bright" checked'
grep -q '<script' "$work/out" && fail "the page holds a script"
expect_status 0 "html --blink" "$render" "$work/markup.ans" --format html --blink
grep -q 'id="bright" checked' "$work/out" && fail "--blink starts the page blinking"

# Batch: many files in one run; a failing file is reported and skipped, the status says so.
expect_status 0 "batch" "$render" "$work/ab.ans" "$work/tall.ans" -o "$work/out1/" --format bin
cmp -s "$work/out1/tall.bin" <("$render" "$work/tall.ans" --format bin) || fail "batch bin = single"
[ -s "$work/out1/ab.bin" ] || fail "batch writes every file"
expect_status 1 "batch with a missing file" "$render" "$work/ab.ans" "$work/absent.ans" \
  "$work/tall.ans" -o "$work/out2/" -j 2
contains "missing file named" "$work/err" "lvn-render: $work/absent.ans: No such file"
[ -s "$work/out2/ab.utf8.ans" ] && [ -s "$work/out2/tall.utf8.ans" ] || fail "the others are written"
[ "$(ls -A "$work/out2" | wc -l)" -eq 2 ] || fail "nothing else is left: $(ls -A "$work/out2")"
mkdir "$work/other" && cp "$work/ab.ans" "$work/other/ab.ans"
expect_status 0 "two inputs of one name" "$render" "$work/ab.ans" "$work/other/ab.ans" -o "$work/out3/"
[ -s "$work/out3/ab.utf8.ans" ] && [ -s "$work/out3/other/ab.utf8.ans" ] || fail "both kept, in their folders"
expect_status 1 "output folder not writable" "$render" "$work/ab.ans" "$work/tall.ans" -o "$work/ab.ans/x/"
# A bad file first, in the middle or last, in one process or two: every other file is
# rendered and the status is 1.
for jobs in 1 2; do
  for bad in 0 1 3; do
    inputs=("$work/ab.ans" "$work/tall.ans" "$work/colors.ans" "$work/markup.ans")
    inputs[$bad]="$work/absent.ans"
    out="$work/bad-$jobs-$bad"
    expect_status 1 "batch, -j $jobs, bad file at $bad" "$render" "${inputs[@]}" -o "$out/" -j "$jobs"
    contains "batch, -j $jobs, bad file at $bad: named" "$work/err" "lvn-render: $work/absent.ans: No such file"
    for input in "${inputs[@]}"; do
      [ "$input" = "$work/absent.ans" ] && continue
      name=$(basename "$input" .ans)
      [ -s "$out/$name.utf8.ans" ] || fail "batch, -j $jobs, bad file at $bad: $name not rendered"
    done
  done
done

# A full disk: the status says so, the message names the file and the cause, nothing is left.
if full_disk_allowed; then
  mkdir "$work/full"
  for format in png ans; do
    expect_status 1 "$format on a full disk" on_full_disk "$work/full" \
      "$render" "$work/ab.ans" --format "$format" -o "$work/full/ab.$format"
    contains "$format on a full disk: cause" "$work/err" \
      "lvn-render: $work/full/ab.$format: No space left on device"
    [ ! -s "$work/left" ] || fail "$format on a full disk leaves $(cat "$work/left")"
  done
  expect_status 1 "batch on a full disk" on_full_disk "$work/full" \
    "$render" "$work/ab.ans" "$work/tall.ans" --format png -o "$work/full/" -j 2
  contains "batch on a full disk: cause" "$work/err" \
    "lvn-render: $work/full/tall.png: No space left on device"
  [ ! -s "$work/left" ] || fail "a batch on a full disk leaves $(cat "$work/left")"
else
  echo "skipping the full-disk checks: no tmpfs can be mounted here"
fi
corpus="$2/../shared/corpus/ansi"
if [ -d "$corpus" ]; then
  expect_status 0 "the whole corpus in one run" "$render" "$corpus"/*.ans -o "$work/all/" --format html -j 2
  [ "$(ls "$work/all" | wc -l)" -eq "$(ls "$corpus"/*.ans | wc -l)" ] || fail "one page per corpus file"
else
  echo "corpus batch skipped: no $corpus"
fi

# Scene art (the default): the picture as the file lays it out, SAUCE honoured.
png_dims() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
scene_sauce() {  # width(2 bytes, printf escapes) flags font
  printf '\x1aSAUCE00%-35s%-20s%-20s%-8s' "Scene" "Quill" "" "20240101"
  printf '\0\0\0\0\x01\x01%b\x02\0\0\0\0\0\0%b' "$1" "$2"
  printf '%-22s' "$3"
}
{ printf '\e[38;2;18;52;86m\xdb'; for i in $(seq 300); do printf x; done; printf '\r\n'; } >"$work/long.ans"
expect_status 0 "scene png" "$scene" "$work/long.ans" --format png -o "$work/long.png"
[ "$(png_dims "$work/long.png")" = "640x64" ] || fail "301 cells wrap into 4 rows of 80: $(png_dims "$work/long.png")"
{ cat "$work/long.ans"; scene_sauce '\x84\0' '\x04' 'IBM VGA'; } >"$work/wide9.ans"
expect_status 0 "scene 132 columns, 9 pixels" "$scene" "$work/wide9.ans" --format png -o "$work/wide9.png"
[ "$(png_dims "$work/wide9.png")" = "1188x48" ] || fail "132 x 9 pixels, 3 rows: $(png_dims "$work/wide9.png")"
{ cat "$work/long.ans"; scene_sauce '\x50\0' '\x02' 'IBM VGA50'; } >"$work/vga50.ans"
expect_status 0 "scene 80x50 font" "$scene" "$work/vga50.ans" --format png -o "$work/vga50.png"
[ "$(png_dims "$work/vga50.png")" = "640x32" ] || fail "8-line cells: $(png_dims "$work/vga50.png")"
{ cat "$work/long.ans"; scene_sauce '\x50\0' '\x0a' ''; } >"$work/legacy.ans"
expect_status 0 "legacy aspect" "$scene" "$work/legacy.ans" --format png -o "$work/legacy.png"
[ "$(png_dims "$work/legacy.png")" = "640x86" ] || fail "stretched 1.35 times: $(png_dims "$work/legacy.png")"
expect_status 0 "--aspect square" "$scene" "$work/legacy.ans" --aspect square --format png -o "$work/sq.png"
[ "$(png_dims "$work/sq.png")" = "640x64" ] || fail "not stretched: $(png_dims "$work/sq.png")"
expect_status 2 "bad --aspect" "$scene" "$work/legacy.ans" --aspect tall
expect_status 0 "scene ans keeps 24-bit colour" "$scene" "$work/long.ans"
contains "exact colour" "$work/out" '\e[0;38;2;18;52;86;48;2;18;52;86m\xe2\x96\x88'
expect_status 0 "scene ans nearest" "$scene" "$work/long.ans" --colors 16
contains "nearest of 16" "$work/out" '\e[0;90;100m\xe2\x96\x88'
expect_status 0 "scene info" "$scene" --info "$work/wide9.ans" "$work/vga50.ans"
contains "type" "$work/out" '  type:   character: ANSI\n'
contains "how it is read" "$work/out" '  read as ANSI: 132 x 3 cells of 9 x 16 pixels'
{ cat "$work/long.ans"; scene_sauce '\x50\0' '\x02' 'Amiga Topaz 1+'; } >"$work/topaz.ans"
expect_status 0 "font no package has" "$scene" --info "$work/topaz.ans"
contains "stand-in said" "$work/out" 'Amiga Topaz 1+\" is not supplied by any package; drawn with the VGA font'
{ cat "$work/long.ans"; scene_sauce '\xff\xff' '\x00' ''; } >"$work/huge.ans"
expect_status 1 "SAUCE width 65535" "$scene" "$work/huge.ans" --format png -o "$work/huge.png"
contains "names the file" "$work/err" "lvn-render: $work/huge.ans: SAUCE gives a width of 65535"
[ -e "$work/huge.png" ] && fail "nothing is written for a file that fails"
head -c 9000000 /dev/zero | tr '\0' 'x' >"$work/oneline.ans"
expect_status 1 "one line past the row bound" "$scene" "$work/oneline.ans" --format png -o "$work/oneline.png"
contains "row bound named" "$work/err" "lvn-render: $work/oneline.ans: the piece goes past row 100000"
[ -e "$work/oneline.png" ] && fail "nothing is written past the row bound"

finish lvn-render
