#!/usr/bin/env bash
# The engine's main job: builds the library and the command-line host, then
# runs the host on the given arguments (see tools/kmvhost.cpp).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash tools/install-deps.sh
export CCACHE_DIR=${CCACHE_DIR:-$top/build/.ccache}
cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/plain -j "$(nproc)" --target taveloexternel kmvhost
exec build/plain/tools/kmvhost build/plain/libtaveloexternel.so "$@"
