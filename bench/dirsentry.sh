#!/usr/bin/env bash
# Dirsentry benchmarks, run by hand (never pass/fail):
#  1. one backup pass of 10 000 pending small files (1-64 KiB), plain, against
#     `rsync -a --files-from` over the same files (goal: ratio <= 1.0);
#  2. the same pass as gz against `gzip -6` run over the same files;
#  3. idle CPU of a monitoring Dirsentry over one minute (goal: under 0.1 % of a core);
#  4. the catch-up scan at start over 100 000 unchanged files (copies already in the
#     destination) against `rsync -an` of the same tree into the destination (goal: ratio
#     <= 1.0), each timed from its process start, best of three;
#  5. a burst of 100 000 new files in 100 folders while monitoring with a long interval
#     (nothing is copied): the time from the start of the burst until Dirsentry has gone
#     idle again, and the CPU time it used to queue them and keep the queue safe on disk.
# BENCH=catchup runs only the catch-up scan, BENCH=burst only the burst; CATCHUP_FILES and
# BURST_FILES set their numbers of files.
# The pending files are handed over through Dirsentry.ini, as a restart takes them up;
# the pass is timed from its first copied file to its last; the time from the start of the
# process, which adds start-up, the watches and the wait for the first one-second tick, is
# printed beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${QV_BIN_DIR:-build/bin}"
qvtool="$bin/qvtool"
dirsentry="$bin/dirsentry"
n="${FILES:-10000}"
bench="${BENCH:-all}"
idle="${IDLE_SECONDS:-60}"
work="$(mktemp -d)"
trap 'if [ -n "${pid:-}" ]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Quorvane6" "$work/src"

if [ "$bench" = all ]; then
echo "Making $n files of 1-64 KiB ..."
python3 - "$work/src" "$n" <<'PY'
import os, random, sys
root, n = sys.argv[1], int(sys.argv[2])
random.seed(1)
words = [b"alpha", b"beta", b"gamma", b"delta", b"backup", b"monitor", b"file", b"change"]
for i in range(n):
    d = os.path.join(root, "d%02d" % (i % 50))
    os.makedirs(d, exist_ok=True)
    size = random.randint(1024, 65536)
    data = b" ".join(random.choice(words) for _ in range(size // 5))[:size]
    open(os.path.join(d, "f%05d.txt" % i), "wb").write(data)
PY
(cd "$work/src" && find . -type f | sed 's|^\./||' | sort) > "$work/list"

ini="$XDG_CONFIG_HOME/Quorvane6/Dirsentry.ini"
task="$work/task.buj"
# The passes are timed alone (no catch-up scan beside them; that is timed below).
write_settings() { # $1 destination, $2 compress (0/1)
    rm -f "$ini" "$task"
    "$qvtool" ini set "$task" Global Destination "$1" >/dev/null
    "$qvtool" ini set "$task" Global Compress "$2" >/dev/null
    "$qvtool" ini set "$task" Global CompressAsZip 0 >/dev/null
    "$qvtool" ini set "$task" Global NoCompTypes "#" >/dev/null
    "$qvtool" ini set "$task" Global DestMode 1 >/dev/null
    "$qvtool" ini set "$task" Global DirCount 1 >/dev/null
    "$qvtool" ini set "$task" Dir000 Source "$work/src" >/dev/null
    "$qvtool" ini set "$task" Dir000 BackupMode 1 >/dev/null
    python3 - "$ini" "$task" "$work/src" "$work/list" <<'PY'
import sys
ini, task, src, lst = sys.argv[1:5]
files = [l.strip() for l in open(lst) if l.strip()]
lines = ["[Config]", "Interval=1", "WriteLog=0", "CatchUp=0", "Count=1", "", "[Monitor00]",
         "BackupTask=" + task, "Directory=" + src, "RetainBak=0", "Enabled=1",
         "Count=%d" % len(files)]
lines += ["File%03d=%s" % (i, f) for i, f in enumerate(files)]
open(ini, "wb").write(b"\xff\xfe" + ("\r\n".join(lines) + "\r\n").encode("utf-16-le"))
PY
}

run_pass() { # $1 destination; prints seconds from process start and from the pass's first copy
    python3 - "$dirsentry" "$n" <<'PY'
import subprocess, sys, time
exe, n = sys.argv[1], int(sys.argv[2])
start = time.monotonic()
p = subprocess.Popen([exe, "/force", "/hide"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
count, first = 0, None
for line in p.stdout:
    if b" => " in line:
        count += 1
        if first is None:
            first = time.monotonic()
        if count >= n:
            break
end = time.monotonic()
p.terminate(); p.wait()
print("%.3f %.3f" % (end - start, end - first))
PY
}

write_settings "$work/dest-plain" 0
read -r t_total t_ours < <(run_pass "$work/dest-plain")
start=$(date +%s.%N)
rsync -a --files-from="$work/list" "$work/src" "$work/dest-rsync"
t_rsync=$(echo "$(date +%s.%N) - $start" | bc -l)
printf 'plain pass: dirsentry %.2f s (%.2f s from process start), rsync -a --files-from %.2f s, ratio %.2f (%.2f)\n' \
    "$t_ours" "$t_total" "$t_rsync" "$(echo "$t_ours / $t_rsync" | bc -l)" "$(echo "$t_total / $t_rsync" | bc -l)"

write_settings "$work/dest-gz" 1
read -r t_total t_gz < <(run_pass "$work/dest-gz")
cp -a "$work/src" "$work/dest-gzip" # gzip compresses beside the originals; the copy is not timed
start=$(date +%s.%N)
(cd "$work/dest-gzip" && find . -type f -print0 | xargs -0 gzip -6 -k)
t_gzip=$(echo "$(date +%s.%N) - $start" | bc -l)
printf 'gz pass: dirsentry %.2f s, gzip -6 %.2f s, ratio %.2f\n' \
    "$t_gz" "$t_gzip" "$(echo "$t_gz / $t_gzip" | bc -l)"

# Idle: monitoring with nothing to do, periodic passes every second.
write_settings "$work/dest-idle" 0
python3 - "$ini" <<'PY'
import sys
p = sys.argv[1]
t = open(p, "rb").read()[2:].decode("utf-16-le").split("\r\n")
t = [l for l in t if not l.startswith("File")]
t = [("Count=0" if l.startswith("Count=") and i > 4 else l) for i, l in enumerate(t)]
open(p, "wb").write(b"\xff\xfe" + "\r\n".join(t).encode("utf-16-le"))
PY
"$dirsentry" /force /hide > "$work/out" 2>&1 &
pid=$!
sleep 3
# CPU time in nanoseconds of all the process's threads (clock ticks are too coarse here)
cpu_ns() { cat /proc/"$pid"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum }'; }
t0=$(cpu_ns)
sleep "$idle"
t1=$(cpu_ns)
printf 'idle CPU over %d s: %.4f %% of a core\n' "$idle" "$(echo "($t1 - $t0) / 1000000000 / $idle * 100" | bc -l)"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
fi

if [ "$bench" != burst ]; then
# Catch-up at start: every file has its unchanged copy, so nothing is queued.
cn="${CATCHUP_FILES:-100000}"
echo "Making $cn small files and their copies ..."
python3 - "$work/csrc" "$cn" <<'PY'
import os, sys
root, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    d = os.path.join(root, "d%03d" % (i % 500), "e%d" % (i % 7))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "f%06d.txt" % i), "wb") as f:
        f.write(b"x" * (i % 200))
PY
cdest="$work/cdest"
mkdir -p "$cdest$work"
cp -a "$work/csrc" "$cdest$work/"
ini="$XDG_CONFIG_HOME/Quorvane6/Dirsentry.ini"
task="$work/ctask.buj"
rm -f "$ini" "$task"
"$qvtool" ini set "$task" Global Destination "$cdest" >/dev/null
"$qvtool" ini set "$task" Global Compress 0 >/dev/null
"$qvtool" ini set "$task" Global DestMode 1 >/dev/null
"$qvtool" ini set "$task" Global DirCount 1 >/dev/null
"$qvtool" ini set "$task" Dir000 Source "$work/csrc" >/dev/null
"$qvtool" ini set "$task" Dir000 BackupMode 1 >/dev/null
python3 - "$ini" "$task" "$work/csrc" <<'PY'
import sys
ini, task, src = sys.argv[1:4]
lines = ["[Config]", "Interval=1800", "WriteLog=0", "CatchUp=1", "Count=1", "", "[Monitor00]",
         "BackupTask=" + task, "Directory=" + src, "RetainBak=0", "Enabled=1", "Count=0"]
open(ini, "wb").write(b"\xff\xfe" + ("\r\n".join(lines) + "\r\n").encode("utf-16-le"))
PY
find "$work/csrc" "$cdest" > /dev/null # both trees in the cache for both programs
best() { sort -n | head -1; }
# The unattended run without a display (QCoreApplication only), as from an autostart entry.
t_scan=$(for _ in 1 2 3; do
    env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY python3 - "$dirsentry" <<'PY'
import subprocess, sys, time
start = time.monotonic()
p = subprocess.Popen([sys.argv[1], "/force", "/hide"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
for line in p.stdout:
    if b"changed while not monitoring" in line:
        if not line.rstrip().endswith(b": 0 file(s) changed while not monitoring queued for backup"):
            sys.stderr.write("unexpected: %s" % line.decode())
        break
end = time.monotonic()
p.terminate(); p.wait()
print("%.3f" % (end - start))
PY
done | best)
t_rsync=$(for _ in 1 2 3; do
    start=$(date +%s.%N)
    rsync -an "$work/csrc" "$cdest$work/" > /dev/null
    echo "$(date +%s.%N) - $start" | bc -l
done | best)
printf 'catch-up scan of %d unchanged files: dirsentry %.2f s, rsync -an %.2f s, ratio %.2f\n' \
    "$cn" "$t_scan" "$t_rsync" "$(echo "$t_scan / $t_rsync" | bc -l)"
fi

# Burst of new files while monitoring.
if [ "$bench" = all ] || [ "$bench" = burst ]; then
ini="$XDG_CONFIG_HOME/Quorvane6/Dirsentry.ini"
queue_sysctl=/proc/sys/fs/inotify/max_queued_events
old_queue=$(cat "$queue_sysctl")
{ [ -w "$queue_sysctl" ] && [ "$old_queue" -lt 1048576 ] && echo 1048576 > "$queue_sysctl"; } 2>/dev/null || true
python3 - "$dirsentry" "$qvtool" "$ini" "$work" "${BURST_FILES:-100000}" <<'PY'
import os, signal, subprocess, sys, time
exe, qvtool, ini, work, n = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
root = os.path.join(work, "burst")
for i in range(100):
    os.makedirs(os.path.join(root, "d%02d" % i), exist_ok=True)
task = os.path.join(work, "burst.buj")
for sec, key, val in [("Global", "Destination", os.path.join(work, "dest-burst")), ("Global", "Compress", "0"),
                      ("Global", "DestMode", "1"), ("Global", "DirCount", "1"), ("Dir000", "Source", root),
                      ("Dir000", "BackupMode", "1")]:
    subprocess.run([qvtool, "ini", "set", task, sec, key, val], check=True, stdout=subprocess.DEVNULL)
lines = ["[Config]", "Interval=3600", "WriteLog=0", "Count=1", "", "[Monitor00]", "BackupTask=" + task,
         "Directory=" + root, "RetainBak=0", "Enabled=1", "Count=0"]
for stale in (ini, ini[:-4] + ".queue"):
    if os.path.exists(stale):
        os.remove(stale)
open(ini, "wb").write(b"\xff\xfe" + ("\r\n".join(lines) + "\r\n").encode("utf-16-le"))
p = subprocess.Popen([exe, "/force", "/hide"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
for line in p.stdout:
    if line.startswith(b"Monitoring "):
        break
def cpu():
    total = 0
    for t in os.listdir("/proc/%d/task" % p.pid):
        with open("/proc/%d/task/%s/schedstat" % (p.pid, t)) as f:
            total += int(f.read().split()[0])
    return total / 1e9
c0 = cpu()
t0 = time.monotonic()
for k in range(n):
    with open(os.path.join(root, "d%02d" % (k % 100), "f%06d" % k), "wb") as f:
        f.write(b"x")
t_written = time.monotonic() - t0
# Idle: less than 5 ms of CPU over half a second.
last, last_t = cpu(), time.monotonic()
while True:
    time.sleep(0.5)
    now = cpu()
    if now - last < 0.005:
        break
    last, last_t = now, time.monotonic()
t_idle = last_t - t0
used = last - c0
p.send_signal(signal.SIGTERM)
p.wait()
text = open(ini, "rb").read()[2:].decode("utf-16-le")
queued = sum(1 for l in text.split("\r\n") if l.startswith("File"))
print("burst of %d files: written in %.2f s, dirsentry idle after %.2f s, CPU %.2f s; %d queued on exit"
      % (n, t_written, t_idle, used, queued))
PY
{ [ -w "$queue_sysctl" ] && echo "$old_queue" > "$queue_sysctl"; } 2>/dev/null || true
fi
