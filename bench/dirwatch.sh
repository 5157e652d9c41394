#!/usr/bin/env bash
# Times the directory watcher (qvtool watch) against inotifywait -r -m:
#  1. set-up: a tree of 10 000 directories, start until every watch is in place;
#  2. burst: 100 000 new files in 100 directories, start of the burst until the last
#     change is read; checks that every file is reported as added exactly once;
#  3. peak memory of both during the burst.
# Run by hand: bench/dirwatch.sh [build dir] (default: build). Needs inotify-tools.
# The burst queues ~300 000 records; the script raises fs.inotify.max_queued_events
# (and max_user_watches if it is below 20 000) when it may, and restores them on exit.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
qvtool="$PWD/$build/bin/qvtool"
[ -x "$qvtool" ] || { echo "build qvtool first: cmake --build $build --target qvtool" >&2; exit 2; }
command -v inotifywait >/dev/null || { echo "inotifywait missing (apt-get install inotify-tools)" >&2; exit 2; }

work=$(mktemp -d /tmp/dirwatch-bench.XXXXXX)
sysctl_dir=/proc/sys/fs/inotify
old_queue=$(cat $sysctl_dir/max_queued_events)
old_watches=$(cat $sysctl_dir/max_user_watches)
cleanup() {
    [ -w $sysctl_dir/max_queued_events ] && echo "$old_queue" > $sysctl_dir/max_queued_events || true
    [ -w $sysctl_dir/max_user_watches ] && echo "$old_watches" > $sysctl_dir/max_user_watches || true
    rm -rf "$work"
}
trap cleanup EXIT
if [ -w $sysctl_dir/max_queued_events ]; then
    [ "$old_queue" -lt 1048576 ] && echo 1048576 > $sysctl_dir/max_queued_events
    [ "$old_watches" -lt 20000 ] && echo 20000 > $sysctl_dir/max_user_watches
else
    echo "note: cannot raise fs.inotify.max_queued_events ($old_queue); the burst may overflow" >&2
fi

QVTOOL="$qvtool" WORK="$work" python3 - <<'PY'
import os, subprocess, sys, time, statistics, collections, threading

qvtool = os.environ["QVTOOL"]
work = os.environ["WORK"]
events = "create,modify,close_write,attrib,moved_from,moved_to,delete,delete_self,move_self"

timed = ["/usr/bin/time", "-f", "maxrss %M %U %S"]

def ours(path):
    return [qvtool, "watch", path]

def theirs(path):
    return ["inotifywait", "-r", "-m", "-e", events, "--format", "%e\t%w%f", path]

def stop_child(p):
    # The watcher runs below /usr/bin/time; end it by its id so time reports its peak memory.
    try:
        with open(f"/proc/{p.pid}/task/{p.pid}/children") as f:
            for pid in f.read().split():
                os.kill(int(pid), 15)
    except (OSError, ValueError):
        pass

def wait_ready(p, marker):
    # inotifywait says "Watches established." (without -q), qvtool "# ready", both on stderr.
    while True:
        line = p.stderr.readline()
        if not line:
            raise RuntimeError("watcher ended early")
        if marker in line:
            return

def setup_time(cmd, marker):
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wait_ready(p, marker)
    t = time.perf_counter() - t0
    p.terminate(); p.wait()
    return t

# 1. set-up of 10 000 directories (100 x 100)
tree = os.path.join(work, "tree")
for i in range(100):
    for j in range(100):
        os.makedirs(os.path.join(tree, f"d{i:02}", f"e{j:02}"))
ours_t, theirs_t = [], []
for _ in range(5):
    ours_t.append(setup_time(ours(tree), "# ready"))
    theirs_t.append(setup_time(theirs(tree), "Watches established"))
o, t = statistics.median(ours_t), statistics.median(theirs_t)
print(f"set-up, 10 100 directories: qvtool watch {o*1000:.0f} ms, inotifywait -r -m {t*1000:.0f} ms, "
      f"ratio {o/t:.2f} (median of 5)")

# 2. burst of 100 000 new files in 100 directories
def burst(cmd, marker, parse):
    root = os.path.join(work, "burst")
    subprocess.run(["rm", "-rf", root], check=True)
    for i in range(100):
        os.makedirs(os.path.join(root, f"d{i:02}"))
    p = subprocess.Popen(timed + cmd(root), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                         bufsize=1 << 20)
    wait_ready(p, marker)
    # A lost record would leave us waiting for the end mark for ever.
    guard = threading.Timer(300, lambda: stop_child(p))
    guard.start()
    added = collections.Counter()
    state = {"lines": 0, "done": None}

    def reader():
        # Reads while the files are written, as a real consumer would.
        for line in p.stdout:
            state["lines"] += 1
            kind, name = parse(line.rstrip("\n"), root)
            if kind == "added":
                added[name] += 1
            if name == "zz-done":
                state["done"] = time.perf_counter()
                break

    th = threading.Thread(target=reader)
    th.start()
    t0 = time.perf_counter()
    for n in range(100000):
        with open(os.path.join(root, f"d{n % 100:02}", f"f{n:06}"), "wb") as f:
            f.write(b"x")
    t_written = time.perf_counter()
    open(os.path.join(root, "zz-done"), "wb").close()
    th.join()
    lines = state["lines"]
    t_done = state["done"] or time.perf_counter()
    guard.cancel()
    stop_child(p)
    err = p.stderr.read()
    p.wait()
    stats = [l.split()[1:] for l in err.splitlines() if l.startswith("maxrss")]
    rss = [int(x[0]) for x in stats]
    cpu = [float(x[1]) + float(x[2]) for x in stats]
    others = [l for l in err.splitlines() if not l.startswith("maxrss") and "ready" not in l
              and "Watches" not in l and "Setting up" not in l and "Terminated" not in l]
    files = [k for k in added if k != "zz-done"]
    once = sum(1 for k in files if added[k] == 1)
    return dict(total=t_done - t0, lag=t_done - t_written, written=t_written - t0, lines=lines,
                files=len(files), once=once, dup=sum(added[k] - 1 for k in files),
                rss=rss[0] if rss else 0, cpu=cpu[0] if cpu else 0, errors=others)

def parse_ours(line, root):
    kind, _, name = line.partition("\t")
    return kind, name

def parse_theirs(line, root):
    ev, _, path = line.partition("\t")
    name = os.path.relpath(path, root)
    kinds = ev.split(",")
    return ("added" if "CREATE" in kinds or "MOVED_TO" in kinds else ev.lower()), name

r_o = burst(ours, "# ready", parse_ours)
r_t = burst(theirs, "Watches established", parse_theirs)
for name, r in (("qvtool watch", r_o), ("inotifywait -r -m", r_t)):
    print(f"burst, {name}: {r['files']} files seen, {r['once']} added exactly once, {r['dup']} duplicate adds, "
          f"{r['lines']} lines; writing {r['written']:.2f} s, last change read after {r['total']:.2f} s "
          f"(lag {r['lag']*1000:.0f} ms); peak RSS {r['rss']/1024:.1f} MiB, CPU {r['cpu']:.2f} s")
    for e in r["errors"][:5]:
        print(f"  stderr: {e}")
print(f"burst ratio (time to last change, ours/theirs): {r_o['total']/r_t['total']:.2f}; "
      f"lag ratio {r_o['lag']/max(r_t['lag'],1e-6):.2f}")
PY
