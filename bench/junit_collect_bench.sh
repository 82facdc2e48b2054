#!/usr/bin/env bash
# Times `ostrevane collect` over JUnit reports against a loopback upload server, next to the
# floors measured in the same run on the same bytes:
#   xmllint --stream --noout over the reports (libxml2's own streaming parse),
#   gzip -6 (one core) and pigz -6 (every core) over the uploaded bundle's uncompressed bytes
#   (its members inflated and joined).
# Two trees: one 78 MB report of 200,000 cases in 2,000 suites ("big"), and 200 reports of 100
# cases ("small"). Runs alternate, collect first in odd pairs and the floors first in even
# ones; prints min/median/max of collect's wall time and peak resident size (/usr/bin/time -v)
# and of the ratios against the targets.
# Usage: bench/junit_collect_bench.sh [pairs] [path/to/ostrevane]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
pairs="${1:-5}"
binary="${2:-$root/build/ostrevane}"
[ -x "$binary" ] || { echo "junit_collect_bench: build first (no $binary)" >&2; exit 1; }
for tool in xmllint gzip pigz /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "junit_collect_bench: $tool is missing (scripts/setup)" >&2; exit 1; }
done
python="$(command -v /usr/bin/python3 || command -v python3)"

work="$(mktemp -d "${TMPDIR:-/tmp}/junit-collect-bench.XXXXXX")"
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
[ -s "$work/port" ] || { echo "junit_collect_bench: the server did not start" >&2; exit 1; }
url="http://127.0.0.1:$(cat "$work/port")"

mkdir -p "$work/big" "$work/small" "$work/tmp"
"$python" "$root/bench/junit_report_gen.py" big "$work/big"
"$python" "$root/bench/junit_report_gen.py" small "$work/small"

cat > "$work/env" <<ENV
export PATH=/usr/bin:/bin TMPDIR=$work/tmp OSTREVANE_API_KEY=bench-key
export CI=true GITHUB_WORKFLOW=.github/workflows/build.yml GITHUB_REPOSITORY=acme/widgets
export GITHUB_RUN_ID=4711 GITHUB_RUN_ATTEMPT=1 GITHUB_REF=refs/heads/main GITHUB_TRIGGERING_ACTOR=bench
export GITHUB_SHA=0123456789abcdef0123456789abcdef01234567 OSTREVANE_GITHUB_JOB_NAME=bench
export GITHUB_API_URL=https://api.github.com GITHUB_SERVER_URL=https://github.com
ENV

now() { date +%s%N; }

# Runs collect in tree $1; prints "<wall ns> <peak RSS KiB>". The bundle it kept under
# ./build is moved to $work/$1.zip.
run_collect() {
  local tree="$1" start end rss
  rm -rf "$work/$tree/build"
  start=$(now)
  ( cd "$work/$tree" && . "$work/env" && /usr/bin/time -v -o "$work/time.txt" \
      "$binary" --base-url="$url" collect >"$work/collect.out" 2>"$work/collect.err" ) ||
    { echo "junit_collect_bench: collect failed in $tree" >&2; cat "$work/collect.err" >&2; exit 1; }
  end=$(now)
  grep -q "^Build: " "$work/collect.out" ||
    { echo "junit_collect_bench: no upload in $tree" >&2; cat "$work/collect.out" "$work/collect.err" >&2; exit 1; }
  rss=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/time.txt")
  mv "$work/$tree"/build/bb*.zip "$work/$tree.zip"
  rm -rf "$work/$tree/build"
  echo "$((end - start)) $rss"
}
timed() {
  local start end
  start=$(now)
  "$@" >/dev/null
  end=$(now)
  echo $((end - start))
}
xmllint_floor() { timed xmllint --stream --noout "$work/$1"/*.xml; }
gzip_floor() { timed gzip -6 -c "$work/$1.raw"; }
pigz_floor() { timed pigz -6 -c "$work/$1.raw"; }

# The uncompressed bytes of a bundle: its members inflated, in archive order, as one file.
unpack() {
  "$python" - "$work/$1.zip" "$work/$1.raw" <<'PY'
import shutil, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z, open(sys.argv[2], "wb") as out:
    assert z.testzip() is None, "the bundle does not read back"
    for info in z.infolist():
        with z.open(info) as member:
            shutil.copyfileobj(member, out, 1 << 20)
PY
}

for tree in big small; do
  # One untimed run of each brings the reports into the page cache and makes the bundle
  # whose bytes the compression floors take.
  run_collect "$tree" >/dev/null
  unpack "$tree"
  xmllint_floor "$tree" >/dev/null
  gzip_floor "$tree" >/dev/null
  pigz_floor "$tree" >/dev/null

  report_bytes=$(cat "$work/$tree"/*.xml | wc -c)
  raw_bytes=$(stat -c %s "$work/$tree.raw")
  zip_bytes=$(stat -c %s "$work/$tree.zip")
  collect_ns=() rss_kib=() xmllint_ns=() gzip_ns=() pigz_ns=()
  for ((i = 1; i <= pairs; i++)); do
    if ((i % 2 == 1)); then
      read -r c r < <(run_collect "$tree")
      x=$(xmllint_floor "$tree"); g=$(gzip_floor "$tree"); p=$(pigz_floor "$tree")
    else
      x=$(xmllint_floor "$tree"); g=$(gzip_floor "$tree"); p=$(pigz_floor "$tree")
      read -r c r < <(run_collect "$tree")
    fi
    collect_ns+=("$c") rss_kib+=("$r") xmllint_ns+=("$x") gzip_ns+=("$g") pigz_ns+=("$p")
  done

  "$python" - "$tree" "$report_bytes" "$raw_bytes" "$zip_bytes" "$(uptime)" "${collect_ns[*]}" \
    "${rss_kib[*]}" "${xmllint_ns[*]}" "${gzip_ns[*]}" "${pigz_ns[*]}" <<'PY'
import statistics, sys
tree, report, raw, zipped, load = sys.argv[1:6]
report, raw, zipped = int(report), int(raw), int(zipped)
collect, rss, xmllint, gzip, pigz = ([int(x) for x in arg.split()] for arg in sys.argv[6:11])
collect = [c / 1e9 for c in collect]
xmllint = [x / 1e9 for x in xmllint]
gzip = [g / 1e9 for g in gzip]
pigz = [p / 1e9 for p in pigz]
rss = [r * 1024 for r in rss]
lenient = [c / (x + g) for c, x, g in zip(collect, xmllint, gzip)]
strict = [c / (x + p) for c, x, p in zip(collect, xmllint, pigz)]
rss_ratio = [r / report for r in rss]
def mmm(values, fmt):
    return "  ".join(f"{name} {fmt(v)}" for name, v in
                     (("min", min(values)), ("median", statistics.median(values)), ("max", max(values))))
ms = lambda v: f"{v * 1e3:.0f} ms"
ratio = lambda v: f"{v:.3f}"
print(f"[{tree}] reports {report / 1e6:.1f} MB, bundle {zipped / 1e6:.1f} MB "
      f"({raw / 1e6:.1f} MB inflated), {len(collect)} pairs; load at the end:{load.split('load')[1]}")
for i, (c, r, x, g, p) in enumerate(zip(collect, rss, xmllint, gzip, pigz), 1):
    print(f"  {i}: collect {c * 1e3:7.0f} ms {r / 1e6:6.1f} MB   xmllint {x * 1e3:6.0f} ms   "
          f"gzip -6 {g * 1e3:6.0f} ms   pigz -6 {p * 1e3:6.0f} ms")
print(f"  collect wall       {mmm(collect, ms)}")
print(f"  collect peak RSS   {mmm(rss, lambda v: f'{v / 1e6:.1f} MB')}")
print(f"  xmllint --stream   {mmm(xmllint, ms)}")
print(f"  gzip -6            {mmm(gzip, ms)}")
print(f"  pigz -6            {mmm(pigz, ms)}")
print(f"  wall / (xmllint + gzip -6)  {mmm(lenient, ratio)}   (target on big <= 2)")
print(f"  wall / (xmllint + pigz -6)  {mmm(strict, ratio)}   (target on big <= 1.5)")
print(f"  peak RSS / report size      {mmm(rss_ratio, ratio)}   (targets on big <= 1.5, <= 0.6)")
PY
done
