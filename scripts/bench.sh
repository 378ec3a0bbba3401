#!/usr/bin/env bash
# Takes the figures of bench/RESULTS.md: builds the benchmarks named (default: the four of the
# table), runs each at a raised priority where that is allowed, and keeps each one's output
# under build/bench-results/. The large library is made on the first run (a few minutes).
set -euo pipefail
cd "$(dirname "$0")/.."
benches=("$@")
[ ${#benches[@]} -eq 0 ] && benches=(bench_booklist bench_listwindow bench_counter bench_statistics)
cmake --build build --target "${benches[@]}"
mkdir -p build/bench-results
nice_cmd=()
if nice -n -5 true 2>/dev/null; then nice_cmd=(nice -n -5); fi
for b in "${benches[@]}"; do
  echo "== $b ($(date '+%F %T'), load $(cut -d' ' -f1-3 /proc/loadavg))"
  "${nice_cmd[@]}" "build/bench/$b" 2>&1 | tee "build/bench-results/$b.txt"
done
