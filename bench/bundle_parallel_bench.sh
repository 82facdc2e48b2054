#!/usr/bin/env bash
# Times the bundle writer against `pigz -6` (on every core) over the same ~269 MB: the bench
# bundle's members (JSON Lines events and 200 attachments of mixed kinds) for the writer, the
# same bytes as one file for pigz. Runs alternate, A before B in odd pairs and B before A in
# even ones; prints min/median/max of the time ratio writer/pigz, and the writer's deflated
# size against one zlib stream per member and against pigz.
# Usage: bench/bundle_parallel_bench.sh [pairs] [path/to/bundle_parallel_bench]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
pairs="${1:-7}"
binary="${2:-$root/build/bench/bundle_parallel_bench}"
[ -x "$binary" ] || { echo "bundle_parallel_bench: build first (no $binary)" >&2; exit 1; }
command -v pigz >/dev/null || { echo "bundle_parallel_bench: pigz is missing (scripts/setup)" >&2; exit 1; }
python="$(command -v /usr/bin/python3 || command -v python3)"

work="$(mktemp -d "${TMPDIR:-/tmp}/bundle-parallel-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

"$binary" stage "$work"
input_bytes=$(stat -c %s "$work/all.bin")

now() { date +%s%N; }
run_writer() {
  local start end
  rm -f "$work/bundle.zip"
  start=$(now)
  "$binary" write "$work" "$work/bundle.zip"
  end=$(now)
  echo $((end - start))
}
run_pigz() {
  local start end
  start=$(now)
  pigz -6 -c "$work/all.bin" > "$work/all.gz"
  end=$(now)
  echo $((end - start))
}

# One untimed run of each brings the input into the page cache and the programs into memory.
run_writer >/dev/null
run_pigz >/dev/null

writer_ns=()
pigz_ns=()
for ((i = 1; i <= pairs; i++)); do
  if ((i % 2 == 1)); then
    a=$(run_writer); b=$(run_pigz)
  else
    b=$(run_pigz); a=$(run_writer)
  fi
  writer_ns+=("$a")
  pigz_ns+=("$b")
done

"$python" - "$work/bundle.zip" "$work/single_stream_bytes" "$work/all.gz" "$input_bytes" \
  "${writer_ns[*]}" "${pigz_ns[*]}" <<'PY'
import statistics, sys, zipfile
archive, single_file, gz, input_bytes, writer, pigz = sys.argv[1:]
writer = [int(x) / 1e9 for x in writer.split()]
pigz = [int(x) / 1e9 for x in pigz.split()]
with zipfile.ZipFile(archive) as z:
    assert z.testzip() is None, "the archive does not read back"
    deflated = sum(i.compress_size for i in z.infolist())
single = int(open(single_file).read())
ratios = [w / p for w, p in zip(writer, pigz)]
print(f"input: {int(input_bytes) / 1e6:.1f} MB, {len(ratios)} pairs")
for w, p, r in zip(writer, pigz, ratios):
    print(f"  writer {w * 1e3:8.1f} ms   pigz -6 {p * 1e3:8.1f} ms   ratio {r:.3f}")
print(f"writer ms   min {min(writer) * 1e3:.1f}  median {statistics.median(writer) * 1e3:.1f}  max {max(writer) * 1e3:.1f}")
print(f"pigz -6 ms  min {min(pigz) * 1e3:.1f}  median {statistics.median(pigz) * 1e3:.1f}  max {max(pigz) * 1e3:.1f}")
print(f"time ratio writer/pigz -6: min {min(ratios):.3f}  median {statistics.median(ratios):.3f}  max {max(ratios):.3f}  (target <= 1.25)")
print(f"size: deflated members {deflated} B, one stream per member {single} B, ratio {deflated / single:.4f} (target <= 1.01)")
print(f"size: archive {len(open(archive, 'rb').read())} B, pigz -6 {len(open(gz, 'rb').read())} B")
PY
