#!/usr/bin/env bash
# Times the copy engine (qvtool copy) against the tools a user would use instead and prints
# ratios ours/theirs of wall time, output sizes and peak memory. Run by hand:
#   bench/copyengine.sh [SIZE_MB] [FILES]       (defaults: 1024 MiB, 10000 files)
# BENCH_DIR chooses the work folder (default /tmp/qv-bench-copyengine); it is removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

size_mb="${1:-1024}"
files="${2:-10000}"
qvtool="${QVTOOL:-build/bin/qvtool}"
work="${BENCH_DIR:-/tmp/qv-bench-copyengine}"
[ -x "$qvtool" ] || { echo "build qvtool first (./qv build)" >&2; exit 2; }
for t in cp gzip zip unzip 7z pigz python3; do command -v "$t" >/dev/null || { echo "missing: $t" >&2; exit 2; }; done

rm -rf "$work"; mkdir -p "$work/src" "$work/many" "$work/out"
trap 'rm -rf "$work"' EXIT

echo "preparing: one ${size_mb} MiB file of mixed compressibility, ${files} files of 1-64 KiB"
python3 - "$work" "$size_mb" "$files" <<'PY'
import os, random, sys
work, size_mb, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rnd = random.Random(1)
words = [("%x" % rnd.getrandbits(24)) for _ in range(5000)]
lines = []
total = 0
while total < (4 << 20):   # 4 MiB of word soup to cut pieces from
    line = " ".join(rnd.choice(words) for _ in range(12)) + "\n"
    lines.append(line); total += len(line)
soup = "".join(lines).encode()
def text(n):
    start = rnd.randrange(0, len(soup) - n)
    return soup[start:start + n]
chunk = 1 << 20
with open(os.path.join(work, "src", "big.bin"), "wb") as f:
    for i in range(size_mb):
        kind = i % 3           # a third each: text, random, zeros with some text
        if kind == 0:
            f.write(text(chunk))
        elif kind == 1:
            f.write(os.urandom(chunk))
        else:
            f.write(bytes(chunk // 2) + text(chunk // 2))
for i in range(files):
    n = rnd.randint(1024, 65536)
    data = text(n // 2) + os.urandom(n - n // 2) if i % 2 else text(n)
    with open(os.path.join(work, "many", "f%05d.txt" % i), "wb") as f:
        f.write(data)
PY
sync
cat "$work/src/big.bin" "$work"/many/* > /dev/null # both sides start from the page cache

# run NAME CMD... : wall seconds and peak KiB into $secs/$kib; with reps=N in the environment
# the best of N runs (for the quick plain copies, where a single run is mostly noise)
run() {
    local name="$1"; shift
    local best="" bkib=0 i
    for ((i = 0; i < ${reps:-1}; i++)); do
        [ "$i" -gt 0 ] && clean
        /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2>"$work/err" || { echo "FAILED: $name" >&2; cat "$work/err" >&2; }
        read -r secs kib < "$work/time"
        if [ -z "$best" ] || python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "$secs" "$best"; then
            best=$secs; bkib=$kib
        fi
    done
    secs=$best; kib=$bkib
    printf "  %-34s %8.2f s %9d KiB\n" "$name" "$secs" "$kib"
}
ratio() { python3 -c "import sys; a,b=float(sys.argv[1]),float(sys.argv[2]); print('%.2f' % (a/b if b else float('nan')))" "$1" "$2"; }
ratio4() { python3 -c "import sys; a,b=float(sys.argv[1]),float(sys.argv[2]); print('%.4f' % (a/b if b else float('nan')))" "$1" "$2"; }
cores=$(nproc)
# check_peers FILE: the copy must be readable by the usual tools, not only by us.
check_peers() {
    local f="$1" ok=1
    case "$f" in
        *.gz) gzip -t "$f" 2>/dev/null || ok=0 ;;
        *.zip) unzip -tqq "$f" >/dev/null 2>&1 || ok=0 ;;
    esac
    7z t "$f" 2>/dev/null | grep -q "Everything is Ok" || ok=0
    if [ "$ok" = 1 ]; then echo "  peers accept $(basename "$f")"; else echo "  PEERS REJECT $(basename "$f")"; fi
}
clean() { rm -rf "$work/out"; mkdir -p "$work/out"; }

big="$work/src/big.bin"
bytes=$(stat -c %s "$big")
many=("$work"/many/*)
echo
echo "== one file of $((bytes >> 20)) MiB"
clean; reps=5 run "cp (best of 5)" cp "$big" "$work/out/big.bin"; t_cp=$secs
clean; reps=5 run "qvtool copy (best of 5)" "$qvtool" copy "$big" "$work/out/big.bin"; t_plain=$secs; m_plain=$kib
clean; run "qvtool copy --verify" "$qvtool" copy --verify "$big" "$work/out/big.bin"; t_verify=$secs
clean; run "gzip -6" sh -c "gzip -6 -c '$big' > '$work/out/big.bin.gz'"; t_gzip=$secs; s_gzip=$(stat -c %s "$work/out/big.bin.gz")
clean; reps=3 run "pigz -6 -p$cores (best of 3)" sh -c "pigz -6 -p$cores -c '$big' > '$work/out/big.bin.gz'"; t_pigz=$secs; s_pigz=$(stat -c %s "$work/out/big.bin.gz")
clean; reps=3 run "qvtool copy --gz (best of 3)" "$qvtool" copy --gz "$big" "$work/out/big.bin.gz"; t_gz=$secs; m_gz=$kib; s_gz=$(stat -c %s "$work/out/big.bin.gz")
check_peers "$work/out/big.bin.gz"
run "qvtool verify (gz)" "$qvtool" verify "$work/out/big.bin.gz"; t_gzv=$secs
clean; run "zip -6" zip -6 -q -j "$work/out/big.zip" "$big"; t_zip6=$secs; s_zip6=$(stat -c %s "$work/out/big.zip")
clean; reps=3 run "pigz -K -6 -p$cores (zip, best of 3)" sh -c "pigz -K -6 -p$cores -c '$big' > '$work/out/big.zip'"; t_pigzk=$secs; s_pigzk=$(stat -c %s "$work/out/big.zip")
clean; reps=3 run "qvtool copy --zip --compress (best of 3)" "$qvtool" copy --zip --compress "$big" "$work/out/big.zip"; t_zip=$secs; m_zip=$kib; s_zip=$(stat -c %s "$work/out/big.zip")
check_peers "$work/out/big.zip"
clean; run "7z a -tzip -mem=AES256 -mx=5" 7z a -tzip -mem=AES256 -mx=5 -pPW "$work/out/big7.zip" "$big"; t_7z=$secs
clean; run "qvtool copy --zip --password" "$qvtool" copy --zip --password PW --key-mode 3 "$big" "$work/out/big.zip"; t_aes=$secs; m_aes=$kib
echo "  ratios: plain/cp $(ratio $t_plain $t_cp) (goal <= 1.05), gz/gzip-6 $(ratio $t_gz $t_gzip) (goal <= 1.0),"
echo "          zip/zip-6 $(ratio $t_zip $t_zip6) (goal <= 1.0), AES zip/7z $(ratio $t_aes $t_7z) (goal <= 0.5)"
echo "          gz/pigz-6 $(ratio $t_gz $t_pigz), zip/pigz-6-K $(ratio $t_zip $t_pigzk) (goal <= 1.0, $cores cores)"
echo "  sizes: gz ours/gzip $(ratio4 $s_gz $s_gzip), zip ours/zip $(ratio4 $s_zip $s_zip6)," \
     "gz ours/pigz $(ratio4 $s_gz $s_pigz), zip ours/pigz $(ratio4 $s_zip $s_pigzk) (goal within 1 %)"
echo "  verification: $(python3 -c "print('%.2f' % (($t_verify-$t_plain)*1e9/$bytes))") ns/byte after a plain copy," \
     "$(python3 -c "print('%.2f' % ($t_gzv*1e9/$bytes))") ns/byte for a gz copy"
echo "  peak memory (KiB): plain $m_plain, gz $m_gz, zip $m_zip, AES zip $m_aes (buffer 512 KiB)"

echo
echo "== ${files} files of 1-64 KiB"
clean; reps=5 run "cp (best of 5)" cp "${many[@]}" "$work/out/"; t_cp=$secs
clean; reps=5 run "qvtool copy (best of 5)" "$qvtool" copy "${many[@]}" "$work/out"; t_plain=$secs; m_plain=$kib
clean; run "gzip -6 -k (beside the sources)" gzip -6 -k "${many[@]}"; t_gzip=$secs; s_gzip=$(cat "$work"/many/*.gz | wc -c); rm -f "$work"/many/*.gz
clean; run "qvtool copy --gz" "$qvtool" copy --gz "${many[@]}" "$work/out"; t_gz=$secs; m_gz=$kib; s_gz=$(cat "$work"/out/* | wc -c)
clean; run "zip -6 (one archive)" zip -6 -q -j "$work/out/all.zip" "${many[@]}"; t_zip6=$secs
clean; run "qvtool copy --zip --compress" "$qvtool" copy --zip --compress "${many[@]}" "$work/out"; t_zip=$secs; m_zip=$kib
clean; run "7z AES256 (one archive)" 7z a -tzip -mem=AES256 -mx=5 -pPW "$work/out/all7.zip" "${many[@]}"; t_7z=$secs
clean; run "qvtool copy --zip --password" "$qvtool" copy --zip --password PW --key-mode 3 "${many[@]}" "$work/out"; t_aes=$secs; m_aes=$kib
echo "  ratios: plain/cp $(ratio $t_plain $t_cp), gz/gzip-6 $(ratio $t_gz $t_gzip), zip/zip-6 $(ratio $t_zip $t_zip6)," \
     "AES zip/7z $(ratio $t_aes $t_7z)"
echo "  sizes: gz ours/gzip $(ratio $s_gz $s_gzip)"
echo "  peak memory (KiB): plain $m_plain, gz $m_gz, zip $m_zip, AES zip $m_aes"
