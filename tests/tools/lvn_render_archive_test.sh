#!/usr/bin/env bash
# lvn-render over whole trees: folders walked and mirrored, lists of names, shards, resuming,
# the failed list and the summary.
set -u
build="$1"
render="$(cd "$build" && pwd)/lvn-render"
source "$(dirname "$0")/../check_helpers.sh"

# A small archive: one name in several folders, two files of one stem, a file that is not art.
tree="$work/tree"
mkdir -p "$tree/pack1/sub" "$tree/pack2" "$tree/pack 3"
art() { printf '%s\r\n' "$1" >"$tree/$2"; }
art A pack1/FILE_ID.ANS
art B pack2/FILE_ID.ANS
art C pack1/sub/FILE_ID.ANS
art D "pack 3/logo.ans"
art E "pack 3/logo.asc"
art F top.ans
printf 'GIF89a' >"$tree/pack2/shot.gif"
expected=$(printf '%s\n' pack1/FILE_ID.bin pack2/FILE_ID.bin pack1/sub/FILE_ID.bin \
  "pack 3/logo.ans.bin" "pack 3/logo.asc.bin" top.bin | sort)
listing() { (cd "$1" && find . -type f | sed 's|^\./||' | sort); }
# The first byte of each output is the letter its input holds.
letters() { (cd "$1" && find . -type f | sort | while read -r f; do printf '%s=%s ' "$f" "$(head -c 1 "$f")"; done); }

expect_status 0 "a folder" "$render" "$tree" -o "$work/all/" --format bin
[ "$(listing "$work/all")" = "$expected" ] || fail "the tree is mirrored: $(listing "$work/all")"
[ "$(letters "$work/all")" = "./pack 3/logo.ans.bin=D ./pack 3/logo.asc.bin=E ./pack1/FILE_ID.bin=A ./pack1/sub/FILE_ID.bin=C ./pack2/FILE_ID.bin=B ./top.bin=F " ] ||
  fail "each output comes from its own input: $(letters "$work/all")"
contains "summary" "$work/err" "lvn-render: 6 rendered, 0 skipped (already there), 0 failed"
if grep -q $'\r' "$work/err"; then fail "no progress line when standard error is not a terminal"; fi

# The same files named one by one, in a list, a NUL-separated list, and by several workers.
mapfile -t names < <(cd "$work" && find tree -type f ! -name '*.gif' | sort -r)
(cd "$work" && "$render" "${names[@]}" -o args/ --format bin 2>/dev/null) || fail "named files"
(cd "$work" && printf '%s\n' "${names[@]}" | "$render" --files-from - -o list/ --format bin 2>/dev/null) ||
  fail "--files-from -"
(cd "$work" && printf '%s\0' "${names[@]}" >names0 && "$render" --files-from names0 -0 -j 2 -o list0/ --format bin 2>/dev/null) ||
  fail "--files-from LIST -0 -j 2"
[ "$(listing "$work/args")" = "$expected" ] || fail "named files keep their places: $(listing "$work/args")"
diff -r "$work/args" "$work/list" >/dev/null || fail "--files-from - writes what the same names as arguments write"
diff -r "$work/args" "$work/list0" >/dev/null || fail "a NUL-separated list and -j 2 write the same"

# Shards: disjoint, and together the whole set, counted 1 to N or 0 to N-1.
for n in 1 2 4 9; do
  rm -rf "$work/shards"
  for k in $(seq 1 "$n"); do
    "$render" "$tree" --shard "$k/$n" -o "$work/shards/$k/" --format bin 2>/dev/null || fail "shard $k/$n"
  done
  together=$(for k in $(seq 1 "$n"); do listing "$work/shards/$k"; done | sort)
  [ "$together" = "$expected" ] || fail "shards of $n: each file exactly once: $together"
  rm -rf "$work/shards0"
  for k in $(seq 0 $((n - 1))); do "$render" "$tree" --shard "$k/$n" -o "$work/shards0/" --format bin 2>/dev/null; done
  [ "$(listing "$work/shards0")" = "$expected" ] || fail "0-based shards of $n cover the set"
done

# Resuming: outputs already there are left alone.
mkdir -p "$work/resume/pack2" && printf 'kept' >"$work/resume/pack2/FILE_ID.bin"
expect_status 0 "--skip-existing" "$render" "$tree" -o "$work/resume/" --format bin --skip-existing
[ "$(cat "$work/resume/pack2/FILE_ID.bin")" = kept ] || fail "an existing output is not rewritten"
[ "$(listing "$work/resume")" = "$expected" ] || fail "the rest are written"
contains "skips counted" "$work/err" "5 rendered, 1 skipped (already there), 0 failed"

# Failures: reported, counted, listed; the rest are written.
printf '%s\n' "$tree/top.ans" "$work/absent one.ans" "$tree/pack2" >"$work/names"
expect_status 1 "a missing file" "$render" --files-from "$work/names" -o "$work/fail/" --format bin \
  --failed-list "$work/failed"
contains "named" "$work/err" "lvn-render: $work/absent one.ans: No such file"
contains "counted" "$work/err" "2 rendered, 0 skipped (already there), 1 failed"
[ "$(cat "$work/failed")" = "$work/absent one.ans" ] || fail "the failed list: $(cat "$work/failed")"
"$render" --files-from "$work/names" -0 -o "$work/fail0/" --failed-list "$work/failed0" 2>/dev/null
[ "$(tr '\0' '\n' <"$work/failed0")" = "$(cat "$work/names")" ] || fail "-0: a list of one NUL-less name fails whole"
expect_status 0 "an empty failed list" "$render" "$tree" -o "$work/ok/" --failed-list "$work/none"
[ -f "$work/none" ] && [ ! -s "$work/none" ] || fail "no failures: an empty list"

expect_status 2 "a folder without -o DIR/" "$render" "$tree"
contains "says so" "$work/err" "needs -o DIR/"
expect_status 2 "--files-from without -o DIR/" "$render" --files-from "$work/names"
for shard in 0/0 4/3 x/2 1/ 1 -1/2 2/x; do
  expect_status 2 "--shard $shard" "$render" "$tree" -o "$work/bad/" --shard "$shard"
done
expect_status 1 "a missing list" "$render" --files-from "$work/no-list" -o "$work/bad/"
contains "names the list" "$work/err" "$work/no-list: No such file"

finish lvn-render-archive
