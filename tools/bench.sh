#!/usr/bin/env bash
# Builds the benchmarks in an optimised build and runs them.
#
#   tools/bench.sh              # every benchmark
#   tools/bench.sh text_open    # only bench_text_open (the end-to-end figures)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/install-deps.sh"
# ccache keeps its own default cache folder (or the caller's CCACHE_DIR), so a
# fresh clone compiles warm.
cmake -S "$top" -B "$top/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build/bench" -j "$(nproc)"
for exe in "$top"/build/bench/bench/bench_*; do
  name=$(basename "$exe")
  if [ $# -gt 0 ] && [ "bench_$1" != "$name" ]; then continue; fi
  echo "== $name"
  "$exe"
done
