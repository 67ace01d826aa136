# Shared by the command-level test scripts: sourced, never run on its own.
# Sets up $work (a scratch directory removed on exit) and the check functions.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_status() {  # expected-status description command...
  local want="$1" what="$2"; shift 2
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" -eq "$want" ] || fail "$what: status $got, expected $want ($(head -c 300 "$work/err"))"
}
contains() {  # description file needle (printf format)
  local needle; needle="$(printf "$3")"
  grep -qF -- "$needle" "$2" || fail "$1: missing $(printf '%q' "$needle")"
}
finish() {  # name: reports and exits with the result
  [ "$failures" -eq 0 ] && echo "$1: all checks passed"
  exit $((failures > 0))
}
# Runs a command with DIR on a full disk: a small tmpfs, filled up, in a mount namespace of its
# own, so nothing outlives the command. Afterwards $work/left lists what the disk holds besides
# the filler. Status 125 when this machine allows no such mount.
on_full_disk() {  # dir command...
  local dir=$1
  shift
  unshare --mount sh -c 'mount -t tmpfs -o size=64k lvn-full "$1" 2>/dev/null || exit 125
    cat /dev/zero >"$1/.filler" 2>/dev/null
    left=$2
    shift 2
    "$@"
    status=$?
    ls -A "$1" | grep -vx .filler >"$left"
    exit $status' sh "$dir" "$work/left" "$@"
}
full_disk_allowed() {
  mkdir -p "$work/.probe" && on_full_disk "$work/.probe" true 2>/dev/null
}
