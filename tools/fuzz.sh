#!/usr/bin/env bash
# The corpus mutator's longer run, for a developer's machine: N mutants of
# every corpus file (hostile sets included) opened and shown through the
# shipped library of the AddressSanitizer and UBSan build (build/asan), the
# shards side by side. Failing mutants are kept in build/asan/fuzz-kept/
# with their .seed files; copy both into tests/fuzz/replay/corpus/ to replay
# them on every CI run.
#
#   tools/fuzz.sh [--mutants N] [--seed FIRST] [--jobs J] [--planted] [--sweep]
#
# --mutants   mutants per file, and action sequences per text document
#             (default 24); the seeds FIRST .. FIRST+N-1
# --seed      the first seed (default 1; CI runs seeds 1 and 2)
# --jobs      shards run at once (default: the number of cores)
# --planted   run the test that expects the mutator to find the fault
#             planted in a copy of the RTF reader, instead
# --sweep     run the action sweep instead, with every line of each action
#             on every corpus file (CI runs one line an action)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
mutants=24
seed=1
jobs=$(nproc)
planted=0
sweep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --mutants) mutants=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --planted) planted=1; shift ;;
    --sweep) sweep=1; shift ;;
    *) echo "usage: tools/fuzz.sh [--mutants N] [--seed FIRST] [--jobs J] [--planted] [--sweep]" >&2; exit 2 ;;
  esac
done
bash tools/install-deps.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DKR_SANITIZE=address,undefined -DKR_BUILD_BENCH=OFF -DKR_BUILD_JAVA_TESTS=OFF >/dev/null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
log=build/asan/Testing/Temporary/LastTest.log  # every test's own output
if [ "$planted" = 1 ]; then
  cmake --build build/asan -j "$jobs" --target test_fuzz_planted
  KR_FUZZ_MUTANTS=$mutants KR_FUZZ_SEED=$seed \
    ctest --test-dir build/asan -R ThePlantedFaultIsFound --timeout 0 --output-on-failure -V \
    | grep -E "planted fault:|kept as|seed [0-9]+ \(|Passed|Failed"
  exit "${PIPESTATUS[0]}"
fi
if [ "$sweep" = 1 ]; then
  cmake --build build/asan -j "$jobs" --target test_fuzz_sweep
  export EGL_PLATFORM=surfaceless GALLIUM_DRIVER=llvmpipe
  KR_SWEEP_ALL=1 ctest --test-dir build/asan -j "$jobs" -R 'ActionSweep' --timeout 0 >/dev/null || status=1
  grep -h "action sweep shard" "$log" | sort -t' ' -k4n || true
  grep -h "action sweep shard" "$log" | awk \
    '{f += $5; l += $7; p += $11; x += $13} END {printf "action sweep: %d files, %d lines, %d processes, %d faults\n", f, l, p, x}'
  exit "${status:-0}"
fi
cmake --build build/asan -j "$jobs" --target test_fuzz_corpus
start=$(date +%s)
status=0
KR_FUZZ_MUTANTS=$mutants KR_FUZZ_SEED=$seed \
  ctest --test-dir build/asan -j "$jobs" -R 'CorpusFuzz|CorpusActions' --timeout 0 >/dev/null || status=1
grep -h "corpus fuzz shard" "$log" | sort -t' ' -k4n || true
grep -h "corpus fuzz shard" "$log" | awk -v s="$(( $(date +%s) - start ))" \
  '{m += $7; f += $10} END {printf "corpus mutator: %d mutants run, %d failed, %d s\n", m, f, s}'
grep -h "corpus action shard" "$log" | awk \
  '{m += $7; f += $14} END {printf "corpus actions: %d sequences run, %d failed\n", m, f}'
if [ "$status" != 0 ]; then
  grep -h -A3 "Failure" "$log" | grep -E " seed [0-9]+ \(|kept as" || true
  echo "failing mutants are in build/asan/fuzz-kept/" >&2
fi
exit $status
