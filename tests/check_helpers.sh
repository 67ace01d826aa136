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
  local needle; needle="$(printf -- "$3")"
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
    dir=$1
    left=$2
    shift 2
    "$@"
    status=$?
    ls -A "$dir" | grep -vx .filler >"$left"
    exit $status' sh "$dir" "$work/left" "$@"
}
full_disk_allowed() {
  mkdir -p "$work/.probe" && on_full_disk "$work/.probe" true 2>/dev/null
}
# Starts a virtual X server and exports DISPLAY once it accepts connections: under load it can
# take far longer than usual to start, so readiness is asked for, not assumed after a delay.
# Sets $xvfb to its process id; fails (status 1) if it is not ready within 60 s.
start_xvfb() {
  local display_file="$work/xvfb.display"
  : >"$display_file"
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp 3>"$display_file" \
    >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if [ -s "$display_file" ]; then
      export DISPLAY=":$(head -1 "$display_file")"
      xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    fi
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  echo "the virtual X server did not start: $(tail -3 "$work/xvfb.log")"
  return 1
}
# The start of a test on a virtual X server: skips (77) without any of the tools named, works in
# $work with the demo pack, and kills lvn ($lvn_pid) and the server on exit.
start_window_test() {  # name tool...
  local name="$1" tool
  shift
  for tool in Xvfb xdotool "$@"; do
    command -v "$tool" >/dev/null || { echo "skipping: $tool is missing"; exit 77; }
  done
  cd "$work" || exit 1
  cp "$source_dir/demo/lvn.dat" .
  lvn_pid=""
  xvfb=""
  trap 'kill $lvn_pid $xvfb 2>/dev/null; rm -rf "$work"' EXIT
  start_xvfb || { fail "no virtual X server"; finish "$name"; }
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}
# Waits up to 60 s for a shown window whose name contains $1 and prints its id.
wait_for_window() {
  local deadline=$((SECONDS + 60)) window
  while [ "$SECONDS" -lt "$deadline" ]; do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.1
  done
  return 1
}
