#!/usr/bin/env bash
# Builds the benchmarks in an optimised build and runs them.
#
#   tools/bench.sh              # every benchmark
#   tools/bench.sh text_open    # only bench_text_open (the end-to-end figures)
#   tools/bench.sh heap         # bench_heap or bench_heap_bench, whichever is built
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/install-deps.sh"
# ccache keeps its own default cache folder (or the caller's CCACHE_DIR), so a
# fresh clone compiles warm.
cmake -S "$top" -B "$top/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build/bench" -j "$(nproc)"
ran=0
for exe in "$top"/build/bench/bench/bench_*; do
  name=$(basename "$exe")
  # The programs built from NAME_bench.cpp are called bench_NAME_bench.
  if [ $# -gt 0 ] && [ "bench_$1" != "$name" ] && [ "bench_$1_bench" != "$name" ]; then
    continue
  fi
  echo "== $name"
  "$exe"
  ran=1
done
if [ $# -gt 0 ] && [ "$ran" = 0 ]; then
  echo "no benchmark bench_$1 or bench_$1_bench in $top/build/bench/bench" >&2
  exit 1
fi
