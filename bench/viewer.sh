#!/usr/bin/env bash
# Opens a Dirsentry-style log of about 50 MB in the text viewer and prints how long the
# load took and the longest time the window did not answer (the goal: under a second).
#   bench/viewer_bench.sh [size in MB]      (build first: ./qv build)
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb="${1:-50}"
build_dir="${QV_BUILD_DIR:-build}"
log="$(mktemp --suffix=.log)"
trap 'rm -f "$log"' EXIT

python3 - "$log" "$size_mb" <<'PY'
import sys, random
path, size = sys.argv[1], int(sys.argv[2]) * 1024 * 1024
random.seed(1)
with open(path, "w", encoding="utf-8", newline="\r\n") as f:
    f.write("\ufeff")
    written, n = 0, 0
    while written < size:
        n += 1
        line = "Quorvane - Dirsentry 6.1 - 17.05.2024 %02d:%02d:00 - backup pass %d\n" % (n // 60 % 24, n % 60, n)
        for i in range(40):
            line += "17.05.2024 10:%02d:%02d  copied /home/anna/Dokumente/Projekte/Bericht-%d-%d.odt\n" % (i % 60, n % 60, n, i)
        if n % 7 == 0:
            line += "  *** Could not copy /home/anna/locked-%d.db: Permission denied\n" % n
        f.write(line)
        written += len(line.encode("utf-8")) + line.count("\n")
PY

echo "log: $(du -h "$log" | cut -f1)"
QV_VIEWER_BENCH_LOG="$log" QT_QPA_PLATFORM=offscreen "$build_dir/tests/tst_showtextdialog" benchLargeLog 2>&1 |
    grep -E "viewer:|FAIL" || true
