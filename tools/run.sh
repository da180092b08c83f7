#!/usr/bin/env bash
# The engine's main job: builds the library and the command-line host, then
# opens a document through the engine's host interface and writes its pages
# as PNG files of each page's own size, or replays a script of host actions
# (README, "Run", lists the options, exit statuses and script actions).
#
#   tools/run.sh [DOCUMENT] [kmvhost options...]
#
# Without a document (and without --script) the bundled sample
# tools/samples/sample.txt is opened; the pages go to ./kmv-pages unless
# --out says otherwise. The exit status is kmvhost's.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/install-deps.sh"
# ccache keeps its own default cache folder (or the caller's CCACHE_DIR), so a
# fresh clone compiles warm.
cmake -S "$top" -B "$top/build/plain" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$top/build/plain" -j "$(nproc)" --target taveloexternel kmvhost
has_document=0
has_script=0
skip=0
for arg in "$@"; do
  if [ "$skip" = 1 ]; then skip=0; continue; fi
  case "$arg" in
    --script) has_script=1; skip=1 ;;
    --out|--pages|--dpi|--width|--png-level|--jobs|--heap-mib|--password-file|--lib) skip=1 ;;
    -*) ;;
    *) has_document=1 ;;
  esac
done
if [ "$has_document" = 0 ] && [ "$has_script" = 0 ]; then
  set -- "$top/tools/samples/sample.txt" "$@"
fi
exec "$top/build/plain/tools/kmvhost" --lib "$top/build/plain/libtaveloexternel.so" "$@"
