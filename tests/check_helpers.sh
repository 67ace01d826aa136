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
