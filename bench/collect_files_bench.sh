#!/usr/bin/env bash
# Times collectFiles against `find | sort` over the same 200,000-file tree: one process that
# collects every TEST-*.xml with the pattern "**/TEST-*.xml" (walk, match, sort, the result's
# paths) against `find -type f -name 'TEST-*.xml' | LC_ALL=C sort` (byte order, the order
# collectFiles gives such paths). Runs alternate, A before B in odd pairs and B before A in even
# ones; prints min/median/max of the time ratio collectFiles/(find | sort).
# Usage: bench/collect_files_bench.sh [pairs] [path/to/collect_files_bench]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
pairs="${1:-9}"
binary="${2:-$root/build/bench/collect_files_bench}"
[ -x "$binary" ] || { echo "collect_files_bench: build first (no $binary)" >&2; exit 1; }
python="$(command -v /usr/bin/python3 || command -v python3)"

work="$(mktemp -d "${TMPDIR:-/tmp}/collect-files-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/tree"
"$binary" stage "$work/tree"

now() { date +%s%N; }
run_collect() {
  local start end
  start=$(now)
  (cd "$work/tree" && "$binary" walk . > "$work/collect.out")
  end=$(now)
  echo $((end - start))
}
run_find() {
  local start end
  start=$(now)
  (cd "$work/tree" && find . -type f -name 'TEST-*.xml' | LC_ALL=C sort > "$work/find.out")
  end=$(now)
  echo $((end - start))
}

# One untimed run of each brings the tree's directories into the cache.
run_collect >/dev/null
run_find >/dev/null
[ "$(cat "$work/collect.out")" = "$(wc -l < "$work/find.out")" ] ||
  { echo "collect_files_bench: the two found different numbers of files" >&2; exit 1; }

collect_ns=()
find_ns=()
for ((i = 1; i <= pairs; i++)); do
  if ((i % 2 == 1)); then
    a=$(run_collect); b=$(run_find)
  else
    b=$(run_find); a=$(run_collect)
  fi
  collect_ns+=("$a")
  find_ns+=("$b")
done

"$python" - "$(cat "$work/collect.out")" "${collect_ns[*]}" "${find_ns[*]}" <<'PY'
import statistics, sys
files, collect, find = sys.argv[1:]
collect = [int(x) / 1e9 for x in collect.split()]
find = [int(x) / 1e9 for x in find.split()]
ratios = [c / f for c, f in zip(collect, find)]
print(f"tree: {files} matching files, {len(ratios)} pairs")
for c, f, r in zip(collect, find, ratios):
    print(f"  collectFiles {c * 1e3:7.1f} ms   find | sort {f * 1e3:7.1f} ms   ratio {r:.3f}")
print(f"collectFiles ms  min {min(collect) * 1e3:.1f}  median {statistics.median(collect) * 1e3:.1f}  max {max(collect) * 1e3:.1f}")
print(f"find | sort ms   min {min(find) * 1e3:.1f}  median {statistics.median(find) * 1e3:.1f}  max {max(find) * 1e3:.1f}")
print(f"time ratio collectFiles/(find | sort): min {min(ratios):.3f}  median {statistics.median(ratios):.3f}  max {max(ratios):.3f}  (target <= 1)")
PY
