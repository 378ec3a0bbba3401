#!/usr/bin/env bash
# Takes the figures of bench/RESULTS.md: builds the benchmarks named (default: the four of the
# table), runs each at a raised priority where that is allowed, and keeps each one's output
# under build/bench-results/. The large library is made on the first run (a few minutes).
#
#   bash scripts/bench.sh [--xvfb] [bench_…]
#
# LIBRARY_BENCH_BOOKS=100000|1000000|3000000 chooses the library's size (1000000 when unset;
# bench/BigLibrary.h); the results' file names carry it.
# Windows paint on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise; it paints
# into memory and skips what an X server does, so painted figures come out lower than on a
# screen. With --xvfb (or BENCH_XVFB=1) the benchmarks paint on a virtual X server of
# 1024x768 (Xvfb, started here on a free display and stopped at the end) through the xcb
# platform.
set -euo pipefail
cd "$(dirname "$0")/.."
xvfb=${BENCH_XVFB:-0}
benches=()
for a in "$@"; do
  if [ "$a" = --xvfb ]; then xvfb=1; else benches+=("$a"); fi
done
[ ${#benches[@]} -eq 0 ] && benches=(bench_booklist bench_listwindow bench_counter bench_statistics)
cmake --build build --target "${benches[@]}"
mkdir -p build/bench-results

if [ "$xvfb" = 1 ]; then
  command -v Xvfb >/dev/null || { echo "Xvfb is missing: bash scripts/install-deps.sh" >&2; exit 1; }
  display=90
  while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
  Xvfb ":${display}" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${display}" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start on :${display}" >&2; exit 1; }
    sleep 0.1
  done
  export DISPLAY=":${display}" QT_QPA_PLATFORM=xcb
fi
platform=${QT_QPA_PLATFORM:-offscreen}

nice_cmd=()
if nice -n -5 true 2>/dev/null; then nice_cmd=(nice -n -5); fi
for b in "${benches[@]}"; do
  echo "== $b ($(date '+%F %T'), load $(cut -d' ' -f1-3 /proc/loadavg), painting on $platform${DISPLAY:+ $DISPLAY}, ${LIBRARY_BENCH_BOOKS:-1000000} books)"
  "${nice_cmd[@]}" "build/bench/$b" 2>&1 | tee "build/bench-results/$b-$platform-${LIBRARY_BENCH_BOOKS:-1000000}.txt"
done
