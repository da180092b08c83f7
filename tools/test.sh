#!/usr/bin/env bash
# Builds the engine and runs every test: a plain build (unit tests, JVM host
# tests, benchmarks compiled), then the same unit tests under AddressSanitizer
# and UBSan, then the threaded tests under ThreadSanitizer, then the 32-bit
# ARM build's tests under qemu.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash tools/install-deps.sh
# ccache keeps its own default cache folder (or the caller's CCACHE_DIR), so a
# fresh clone compiles warm: paths below the clone's parent folder are hashed
# relative to it, and the build folder's own path is left out, so a clone in
# another folder finds what an earlier one compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$top/.." && pwd)}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

jobs=$(nproc)
# The corpus-driven tests are listed by running each test binary before CTest
# gives it its own environment: name the corpus for the listing too (the
# binaries cannot find it from their source path when ccache makes it relative).
export KR_CORPUS_DIR="${KR_CORPUS_DIR:-$(cd "$top/.." && pwd)/shared/corpus}"
export CTEST_OUTPUT_ON_FAILURE=1
status=0

configure() { # dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# Every build keeps line tables only: stack traces still name files and
# lines, the objects take a fraction of the disk and compile in about half
# the time of full debugging information. tools/run.sh builds the plain
# folder with the same flags, so neither rebuilds it for the other.
g1_flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
          -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

# KR_PRUNE_BUILDS=1 (CI sets it) removes a build folder once its tests have
# run, so the next build has the disk.
prune() { # dir
  if [ "${KR_PRUNE_BUILDS:-0}" = 1 ]; then
    rm -rf "$1"
  fi
}

echo "== plain build"
configure build/plain "${g1_flags[@]}"
cmake --build build/plain -j "$jobs"
# The corpus mutator (label fuzzcorpus) runs in the sanitizer build only.
ctest --test-dir build/plain -j "$jobs" --timeout 300 -LE fuzzcorpus || status=1
# No weak stand-in that does nothing may be what the library links.
python3 tools/check-weak-bodies build/plain/libtaveloexternel.so || status=1
# No shipped source may keep a comment that waits for a subsystem ("not part
# of this build", "until it lands"): the branch behind it is wired or gone.
python3 tools/check-waiting-comments || status=1
# The sanitizer run starts its longest tests first: it takes the plain run's
# test times (the corpus mutator's shards carry a cost of their own).
mkdir -p build/asan/Testing/Temporary
cp build/plain/Testing/Temporary/CTestCostData.txt build/asan/Testing/Temporary/ 2>/dev/null || true
prune build/plain

echo "== AddressSanitizer and UBSan build"
configure build/asan "${g1_flags[@]}" -DKR_SANITIZE=address,undefined -DKR_BUILD_BENCH=OFF -DKR_BUILD_JAVA_TESTS=OFF
cmake --build build/asan -j "$jobs"
# With the rest: the corpus mutator's shards (two mutants of every corpus
# file, each shard held to 100 s), its action sequences on the documents of
# every kind (two a file, each shard held to 60 s), the replay of the cases
# kept, and the action sweep's shards (every action on every corpus file).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$top/tools/lsan.supp" \
  ctest --test-dir build/asan -j "$jobs" --timeout 600 -LE 'java|nosan' || status=1
grep -h "corpus fuzz shard" build/asan/Testing/Temporary/LastTest.log 2>/dev/null |
  awk '{m += $7; f += $10; if ($0 ~ /time bound/) b++}
       END {printf "corpus mutator: %d mutants run, %d failed, %d shards at the time bound\n", m, f, b}' || true
grep -h "action sweep shard" build/asan/Testing/Temporary/LastTest.log 2>/dev/null |
  awk '{f += $5; l += $7; p += $11; x += $13}
       END {printf "action sweep: %d files, %d lines in %d processes, %d faults\n", f, l, p, x}' || true
grep -h "corpus action shard" build/asan/Testing/Temporary/LastTest.log 2>/dev/null |
  awk '{m += $7; f += $14; if ($0 ~ /time bound/) b++}
       END {printf "corpus actions: %d sequences run, %d failed, %d shards at the time bound\n", m, f, b}' || true
prune build/asan

if grep -rqs 'LABELS "tsan"\|LABELS tsan' tests; then
  echo "== ThreadSanitizer build (threaded tests)"
  # At -O1: this build compiles most of the engine a third time for a few
  # threaded tests, and -O1 compiles in about two thirds of -O2's time.
  configure build/tsan -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DKR_SANITIZE=thread -DKR_BUILD_BENCH=OFF -DKR_BUILD_JAVA_TESTS=OFF
  # Only the programs of the threaded tests: nothing else runs in this build.
  cmake --build build/tsan -j "$jobs" --target kr_tests_tsan
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -j "$jobs" --timeout 600 -L tsan || status=1
  prune build/tsan
fi

# The 32-bit ARM build and its tests under qemu (tools/armhf.sh prints its stages).
bash tools/armhf.sh || status=1
prune build/armhf

exit $status
