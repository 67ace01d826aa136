#!/usr/bin/env bash
# Installs into a temporary prefix and runs what was installed from there: the versions, the
# demo pack (found beside the installed program, its work file kept out of every directory but
# a temporary one), the tools, and the manual pages checked for warnings.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/../check_helpers.sh"
prefix="$work/prefix"

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  fail "cmake --install: $(tail -5 "$work/install.log")"
  finish install_test
fi

for file in bin/lvn bin/lvn-render bin/lvn-pack share/lvn/demo/lvn.dat \
            share/man/man1/lvn.1.gz share/man/man1/lvn-render.1.gz share/man/man1/lvn-pack.1.gz \
            share/doc/lvn/README.md share/doc/lvn/LICENSE share/doc/lvn/copyright; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ -x "$prefix/bin/lvn" ] || fail "bin/lvn is not executable"
# The window is drawn by libexec/lvn/lvn-window, which the installed lvn finds and becomes; lvn
# itself loads no SDL2.
[ -x "$prefix/libexec/lvn/lvn-window" ] || fail "libexec/lvn/lvn-window is not installed"
if ldd "$prefix/bin/lvn" | grep -q SDL2; then fail "bin/lvn links SDL2"; fi
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$prefix/bin/lvn" --window >"$work/out" 2>"$work/err"
contains "the window program is started" "$work/err" "lvn: cannot open a window: "
if grep -q "not installed" "$work/err"; then fail "the installed lvn finds no window program"; fi
[ -e "$prefix/share/lvn/demo/DaANSI" ] && fail "a work file was installed with the demo pack"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
commit=""
if git -C "$source_dir" rev-parse --short=12 HEAD >"$work/commit" 2>/dev/null; then
  commit=$(cat "$work/commit")
fi
for program in lvn lvn-render lvn-pack; do
  expect_status 0 "$program --version" "$prefix/bin/$program" --version
  line=$(head -1 "$work/out")
  case "$line" in
    "$program $version"|"$program $version (commit "*")") ;;
    *) fail "$program --version prints '$line', not '$program $version'" ;;
  esac
  if [ -n "$commit" ]; then
    contains "$program --version names the commit" "$work/out" "$commit"
  fi
done

# The installed program opens the installed pack, not the one in the source tree: replace it
# with a pack of this test's own whose sections name themselves.
pack="$prefix/share/lvn/demo/lvn.dat"
cmp -s "$pack" "$source_dir/demo/lvn.dat" || fail "the installed demo pack differs from demo/lvn.dat"
cp "$pack" "$work/demo.dat"
for n in $(seq 1 14); do printf 'installed pack, section %d\r\n\xf8\r\n' "$n"; done >"$pack"
chmod a-w "$pack" "$prefix/share/lvn/demo"
cp -p "$pack" "$work/pack-before"

mkdir "$work/cwd" "$work/tmp"
cd "$work/cwd"
# The second menu entry is an ANSI piece, shown through the work file.
printf 'tap Down\ntap Enter\nwait 100\nshot piece.txt\ntap Esc\nwait 5\ntap Esc\n' >keys.txt
TMPDIR="$work/tmp" "$prefix/bin/lvn" --demo --script keys.txt >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 0 ] || fail "lvn --demo --script exits $status: $(cat "$work/err")"
contains "lvn --demo shows the installed pack" piece.txt "installed pack, section 2"
leftover=$(ls -A | grep -v -x -e keys.txt -e piece.txt)
[ -z "$leftover" ] || fail "lvn --demo left in the current directory: $leftover"
[ -z "$(ls -A "$work/tmp")" ] || fail "lvn --demo left its temporary directory: $(ls -A "$work/tmp")"
[ -z "$(ls -A "$prefix/share/lvn/demo" | grep -v -x lvn.dat)" ] ||
  fail "lvn --demo wrote beside the installed pack"
cmp -s "$pack" "$work/pack-before" || fail "lvn --demo changed the installed pack"
chmod u+w "$prefix/share/lvn/demo" "$pack"
cp "$work/demo.dat" "$pack"

# The tools, from the prefix, on the installed pack.
expect_status 0 "lvn-pack extract" "$prefix/bin/lvn-pack" extract "$pack" 2 -o section.ans
[ -s section.ans ] || fail "lvn-pack extract wrote nothing"
expect_status 0 "lvn-render" "$prefix/bin/lvn-render" section.ans --format bin -o section.bin
size=$(stat -c %s section.bin 2>/dev/null || echo 0)
[ "$size" -gt 0 ] && [ $((size % 160)) -eq 0 ] || fail "lvn-render wrote $size bytes"

# Every page renders without a warning, through man itself and the two formatters' checks.
for page in lvn lvn-render lvn-pack; do
  gz="$prefix/share/man/man1/$page.1.gz"
  MANWIDTH=80 man -l "$gz" >"$work/man.out" 2>"$work/man.err" || fail "man -l $page exits $?"
  [ -s "$work/man.err" ] && fail "man -l $page warns: $(head -3 "$work/man.err")"
  contains "man $page" "$work/man.out" "NAME"
  contains "man $page shows the version" "$work/man.out" "lvn $version"
  zcat "$gz" | groff -ww -man -Tutf8 -z >"$work/groff.err" 2>&1
  [ -s "$work/groff.err" ] && fail "groff -ww $page: $(head -3 "$work/groff.err")"
  zcat "$gz" | mandoc -T lint -W warning >"$work/mandoc.err" 2>&1
  [ -s "$work/mandoc.err" ] && fail "mandoc -T lint $page: $(head -3 "$work/mandoc.err")"
done
MANWIDTH=80 man -l "$prefix/share/man/man1/lvn.1.gz" >"$work/lvn.man" 2>/dev/null
for section in KEYS "KEY SCRIPTS" "EXIT STATUS" FILES; do
  grep -q "^$section" "$work/lvn.man" || fail "lvn(1) has no $section section"
done
MANWIDTH=80 man -l "$prefix/share/man/man1/lvn-pack.1.gz" >"$work/pack.man" 2>/dev/null
for section in COMMANDS MANIFEST "EXIT STATUS" FILES; do
  grep -q "^$section" "$work/pack.man" || fail "lvn-pack(1) has no $section section"
done

finish install_test
