#!/usr/bin/env bash
# Times `ostrevane trace --name t -- true` (two uploads around a child) against one curl process
# that makes the same two uploads (`curl -F … --next -F …`, one start-up, one connection) of a
# bundle of the same size to the same loopback server. Runs alternate, A before B in odd pairs
# and B before A in even ones; prints min/median/max of the time ratio trace/curl.
# Usage: bench/trace_bench.sh [pairs] [path/to/ostrevane]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
pairs="${1:-25}"
binary="${2:-$root/build/ostrevane}"
[ -x "$binary" ] || { echo "trace_bench: build first (no $binary)" >&2; exit 1; }
python="$(command -v /usr/bin/python3 || command -v python3)"

work="$(mktemp -d "${TMPDIR:-/tmp}/trace-bench.XXXXXX")"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The loopback upload service (bench/upload_server.py) writes its port into a file.
"$python" "$root/bench/upload_server.py" "$work/port" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { echo "trace_bench: the server did not start" >&2; exit 1; }
url="http://127.0.0.1:$(cat "$work/port")"

mkdir -p "$work/run" "$work/tmp"
cat > "$work/env" <<ENV
export PATH=/usr/bin:/bin TMPDIR=$work/tmp OSTREVANE_API_KEY=bench-key
export CI=true GITHUB_WORKFLOW=.github/workflows/build.yml GITHUB_REPOSITORY=acme/widgets
export GITHUB_RUN_ID=4711 GITHUB_RUN_ATTEMPT=1 GITHUB_REF=refs/heads/main GITHUB_TRIGGERING_ACTOR=bench
export GITHUB_SHA=0123456789abcdef0123456789abcdef01234567 OSTREVANE_GITHUB_JOB_NAME=bench
export GITHUB_API_URL=https://api.github.com GITHUB_SERVER_URL=https://github.com
ENV

trace="cd $work/run && . $work/env && exec $binary --base-url=$url trace --name t -- true >/dev/null"

# One trace run leaves its two bundles under ./build; the larger (the completed stage) is the
# bundle that curl sends twice.
sh -c "$trace"
bundle="$(ls -S "$work"/run/build/*.zip | head -n 1)"
cp "$bundle" "$work/bundle.zip"
echo "trace_bench: bundle of $(wc -c < "$work/bundle.zip") bytes, server at $url"

curl="curl -s -o /dev/null -F bundle=@$work/bundle.zip $url/v1/collect/bundle \
--next -s -o /dev/null -F bundle=@$work/bundle.zip $url/v1/collect/bundle"

"$python" - "$pairs" "$trace" "$curl" <<'PY'
import statistics, subprocess, sys, time
pairs, trace, curl = int(sys.argv[1]), sys.argv[2], sys.argv[3]
def run(command):
    start = time.perf_counter()
    subprocess.run(["sh", "-c", command], check=True)
    return time.perf_counter() - start
# Untimed runs bring both programs and their libraries into memory.
for _ in range(3):
    run(trace)
    run(curl)
traces, curls = [], []
for i in range(pairs):
    if i % 2 == 0:
        a = run(trace); b = run(curl)
    else:
        b = run(curl); a = run(trace)
    traces.append(a)
    curls.append(b)
ratios = [a / b for a, b in zip(traces, curls)]
print(f"trace_bench: {pairs} pairs")
print(f"trace ms          min {min(traces) * 1e3:.2f}  median {statistics.median(traces) * 1e3:.2f}  max {max(traces) * 1e3:.2f}")
print(f"curl --next ms    min {min(curls) * 1e3:.2f}  median {statistics.median(curls) * 1e3:.2f}  max {max(curls) * 1e3:.2f}")
print(f"time ratio trace/curl --next: min {min(ratios):.3f}  median {statistics.median(ratios):.3f}  max {max(ratios):.3f}  (target <= 1.5)")
PY
