#!/usr/bin/env bash
# Opens a Dirsentry-style log of 650 000 lines (about 50 MB) in the text viewer and prints how
# long it took until the whole file was shown, the longest time the window did not answer,
# and, for scale, how long `wc -l` needs for the same file in the same run.
#   bench/viewer.sh [lines]      (build first: nice cmake --build build --target tst_showtextdialog)
set -euo pipefail
cd "$(dirname "$0")/.."
lines="${1:-650000}"
build_dir="${QV_BUILD_DIR:-build}"
# QV_VIEWER_BENCH_BIN names another build of the test program, to compare two versions.
bin="${QV_VIEWER_BENCH_BIN:-$build_dir/tests/tst_showtextdialog}"
log="$(mktemp --suffix=.log)"
trap 'rm -f "$log"' EXIT

python3 - "$log" "$lines" <<'PY'
import sys
path, total = sys.argv[1], int(sys.argv[2])
with open(path, "w", encoding="utf-8", newline="\r\n") as f:
    f.write("\ufeff")
    n = 0
    out = []
    while n < total:
        p = n // 42 + 1
        if n % 42 == 0:
            out.append("Quorvane - Dirsentry 6.1 - 17.05.2024 %02d:%02d:00 - backup pass %d" % (p // 60 % 24, p % 60, p))
        elif n % 42 == 41 and p % 7 == 0:
            out.append("  *** Could not copy /home/anna/locked-%d.db: Permission denied - queued again" % p)
        else:
            out.append("17.05.2024 10:%02d:%02d - 01: /home/anna/Dokumente/Bericht-%d-%d.odt => /media/b/"
                       % (n % 60, p % 60, p, n % 42))
        n += 1
        if len(out) >= 10000:
            f.write("\n".join(out) + "\n")
            out = []
    if out:
        f.write("\n".join(out) + "\n")
PY

echo "log: $(du -h "$log" | cut -f1), $(wc -l < "$log") lines"
# Read the file once so both timings below start from the page cache.
cat "$log" > /dev/null
start=$(date +%s%N)
wc -l "$log" > /dev/null
wc_ms=$(( ($(date +%s%N) - start) / 1000000 ))
result=$(QV_VIEWER_BENCH_LOG="$log" QT_QPA_PLATFORM=offscreen "$bin" benchLargeLog 2>&1 |
    grep -E "viewer:|FAIL" || true)
echo "$result"
viewer_ms=$(sed -n 's/.*loaded in \([0-9]*\) ms.*/\1/p' <<< "$result")
echo "wc -l: ${wc_ms} ms"
if [[ -n "$viewer_ms" ]]; then
    awk -v v="$viewer_ms" -v w="$wc_ms" 'BEGIN { printf "viewer / wc -l: %.1f\n", v / (w > 0 ? w : 1) }'
fi
