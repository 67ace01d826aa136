#!/usr/bin/env bash
# The terminal closing under lvn, on a pseudo-terminal of our own: with the hangup signal it
# dies of that signal at once; with the signal blocked, the read that finds the terminal gone
# ends it with status 1 and its message. Either way within seconds, in the menu and the viewer.
# Usage: terminal_hangup_test.sh BUILD_DIR SOURCE_DIR
set -u
program=$(cd "$1" 2>/dev/null && pwd)/lvn
source_dir=$(cd "$2" && pwd)
if [[ ! -x $program ]]; then
  echo "skipped: $program is not built yet"
  exit 0
fi
if ! command -v python3 >/dev/null; then
  echo "skipped: python3 is not installed"
  exit 0
fi

exec python3 - "$program" "$source_dir/demo" <<'EOF'
import os, pty, select, shutil, signal, sys, tempfile, time

program, demo = sys.argv[1], sys.argv[2]
failures = 0
# The viewer writes its work file where lvn runs: a private copy of the demo pack, never the
# source tree.
work = tempfile.mkdtemp()
shutil.copy(os.path.join(demo, "lvn.dat"), work)

def read_for(fd, seconds):
    """Reads the program's output for a while, answering its device attributes question as a
    plain VT220 would; gives what came."""
    end, data = time.monotonic() + seconds, b""
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            data += chunk
            if b"\x1b[c" in chunk:
                os.write(fd, b"\x1b[?62;22c")
    return data

def run(name, block_hangup, keys):
    global failures
    err = tempfile.NamedTemporaryFile(dir=work, delete=False)
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.dup2(err.fileno(), 2)
        if block_hangup:
            signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGHUP})
        os.environ["TERM"] = "xterm-256color"
        os.execv(program, [program, "--terminal"])
    shown = read_for(fd, 1.5)
    for key in keys:
        os.write(fd, key)
        shown += read_for(fd, 0.5)
    if b"Contributors" not in shown:
        print(f"FAIL: {name}: the menu never showed")
        failures += 1
    closed = time.monotonic()
    os.close(fd)
    status = None
    while time.monotonic() < closed + 5:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        time.sleep(0.02)
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        print(f"FAIL: {name}: still running 5 s after the terminal closed")
        failures += 1
        return
    message = open(err.name, "rb").read().decode(errors="replace").strip()
    os.unlink(err.name)
    if block_hangup:
        expected = "lvn: the terminal was closed"
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 1 or message != expected:
            print(f"FAIL: {name}: status {status}, message {message!r}, expected 1 and {expected!r}")
            failures += 1
    elif not os.WIFSIGNALED(status) or os.WTERMSIG(status) != signal.SIGHUP:
        print(f"FAIL: {name}: status {status}, expected death by SIGHUP")
        failures += 1

# Down, Enter: Contributors, an art piece in the viewer.
viewer = [b"\x1b[B", b"\r"]
run("hangup in the menu", False, [])
run("hangup in the viewer", False, viewer)
run("closed terminal read in the menu", True, [])
run("closed terminal read in the viewer", True, viewer)
shutil.rmtree(work)
if failures == 0:
    print("terminal_hangup: all checks passed")
sys.exit(1 if failures else 0)
EOF
