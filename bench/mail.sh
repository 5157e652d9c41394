#!/usr/bin/env bash
# Times `qvtool mail send` with a 10 MB attachment against `swaks --attach @FILE`, both to one
# local aiosmtpd, over a plain connection and with STARTTLS; median of 5 runs each. Prints the
# ratios ours/swaks of wall time and client CPU time, and our peak memory against the
# attachment's size. Run by hand: bench/mail.sh [SIZE_MB] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

size_mb="${1:-10}"
runs="${2:-5}"
qvtool="$(pwd)/${QVTOOL:-build/bin/qvtool}"
py=/usr/bin/python3 # the system Python has aiosmtpd
[ -x "$qvtool" ] || { echo "build qvtool first (./qv build)" >&2; exit 2; }
for t in swaks openssl /usr/bin/time; do command -v "$t" >/dev/null || { echo "missing: $t" >&2; exit 2; }; done
"$py" -c 'import aiosmtpd' 2>/dev/null || { echo "missing: python3-aiosmtpd" >&2; exit 2; }

work="$(mktemp -d /tmp/qv-bench-mail.XXXXXX)"
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

head -c "$((size_mb * 1000 * 1000))" /dev/urandom > "$work/attachment.bin"
# A CA and a server certificate for 127.0.0.1, so that our client verifies as it would in use.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Bench CA" \
    -keyout "$work/ca.key" -out "$work/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\n' > "$work/san.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial -days 2 \
    -extfile "$work/san.ext" -out "$work/server.pem" 2>/dev/null

port="$("$py" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
"$py" - "$port" "$work" <<'PY' &
import asyncio, ssl, sys
from aiosmtpd.smtp import SMTP
port, work = int(sys.argv[1]), sys.argv[2]
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(work + "/server.pem", work + "/server.key")
class Handler:
    async def handle_DATA(self, server, session, envelope):
        return "250 OK %d bytes" % len(envelope.content)
async def main():
    loop = asyncio.get_running_loop()
    srv = await loop.create_server(lambda: SMTP(Handler(), tls_context=ctx, data_size_limit=0,
                                                enable_SMTPUTF8=True), "127.0.0.1", port)
    async with srv:
        await srv.serve_forever()
asyncio.run(main())
PY
server_pid=$!
for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break; sleep 0.1; done

export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
cat > "$work/task.buj" <<INI
[Mail]
SMTP=127.0.0.1
Port=$port
Sender=bench@example.org
Recipients=to@example.org
Subject=Bench
INI

# Prints "wall user+sys maxrss_kib" of a command, its output discarded; fails when it fails.
measure() {
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" > "$work/out" 2>&1 || { cat "$work/out" >&2; return 1; }
    awk '{ printf "%s %.3f %s\n", $1, $2 + $3, $4 }' "$work/time"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

run_case() { # name, then the command
    local name="$1"; shift
    : > "$work/runs"
    for _ in $(seq "$runs"); do measure "$@" >> "$work/runs"; done
    local wall cpu rss
    wall="$(cut -d' ' -f1 "$work/runs" | median)"
    cpu="$(cut -d' ' -f2 "$work/runs" | median)"
    rss="$(cut -d' ' -f3 "$work/runs" | median)"
    printf '  %-28s wall %6.2f s   cpu %6.2f s   peak %7d KiB\n' "$name" "$wall" "$cpu" "$rss" >&2
    echo "$wall $cpu $rss"
}

echo "one ${size_mb} MB attachment to a local aiosmtpd, median of $runs runs"
declare -A r
for mode in plain starttls; do
    echo "== $mode"
    tls_swaks=(); tls_ours=()
    if [ "$mode" = starttls ]; then
        tls_swaks=(--tls)
        sed -i 's/^UseTLS=.*//' "$work/task.buj"; echo "UseTLS=2" >> "$work/task.buj"
        tls_ours=(--ca-file "$work/ca.pem")
    fi
    r[$mode-ours]="$(run_case "qvtool mail send" "$qvtool" mail send "${tls_ours[@]}" --subject Bench --body Bench \
        --attach "$work/attachment.bin" "$work/task.buj")"
    r[$mode-base]="$(run_case "qvtool mail send, no file" "$qvtool" mail send "${tls_ours[@]}" --subject Bench --body Bench \
        "$work/task.buj")"
    r[$mode-swaks]="$(run_case "swaks --attach @FILE" swaks --server 127.0.0.1 --port "$port" "${tls_swaks[@]}" \
        --from bench@example.org --to to@example.org --header "Subject: Bench" --body Bench \
        --attach "@$work/attachment.bin" --suppress-data)"
done

echo "== ratios ours/swaks (goals: wall <= 1.0, cpu <= 0.5; peak < 3x the attachment)"
echo "   (peak counts the shared Qt and OpenSSL libraries too; 'cost' is the peak above the same"
echo "    send without the attachment)"
for mode in plain starttls; do
    read -r ow oc orss <<< "${r[$mode-ours]}"
    read -r _ _ brss <<< "${r[$mode-base]}"
    read -r sw sc _ <<< "${r[$mode-swaks]}"
    awk -v m="$mode" -v ow="$ow" -v oc="$oc" -v sw="$sw" -v sc="$sc" -v rss="$orss" -v base="$brss" -v mb="$size_mb" \
        'BEGIN { att = mb * 1000 * 1000 / 1024;
                 printf "  %-9s wall %.2f   cpu %.2f   peak %.2fx the attachment, cost %.2fx\n", m, ow / sw, (sc > 0 ? oc / sc : 0), rss / att, (rss - base) / att }'
done
