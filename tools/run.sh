#!/usr/bin/env bash
# The engine's main job: builds the library and the command-line host, then
# opens a document through the engine's host interface and writes its pages
# as PNG files (see tools/kmvhost/main.cpp).
#
#   tools/run.sh [DOCUMENT] [kmvhost options...]
#
# Without a document the bundled sample tools/samples/sample.txt is opened;
# the pages go to ./kmv-pages unless --out says otherwise.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/install-deps.sh"
# ccache keeps its own default cache folder (or the caller's CCACHE_DIR), so a
# fresh clone compiles warm.
cmake -S "$top" -B "$top/build/plain" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build/plain" -j "$(nproc)" --target taveloexternel kmvhost
if [ $# -eq 0 ] || [[ "$1" == -* ]]; then
  set -- "$top/tools/samples/sample.txt" "$@"
fi
exec "$top/build/plain/tools/kmvhost" --lib "$top/build/plain/libtaveloexternel.so" "$@"
