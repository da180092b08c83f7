#!/usr/bin/env bash
# Cross-builds the engine for 32-bit ARM (armhf) and runs its tests under
# qemu: the library, the command-line host and the test programs labelled
# armhf (KR_ARMHF_TESTS in tests/CMakeLists.txt: the foundation, the
# containers, raster graphics, the readers, the formula engine, the host
# interface and the command-line host).
#
# The armhf libraries come from Debian's armhf packages, downloaded with a
# private apt state and unpacked into build/armhf-sysroot (made once, again
# when the package list below changes); nothing is installed for armhf on the
# machine itself (dpkg's multiarch would replace the machine's own libraries).
#
#   tools/armhf.sh              sysroot, build and tests
#   tools/armhf.sh --build-only sysroot and build
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash tools/install-deps.sh
bash tools/install-deps.sh armhf

build_only=0
[ "${1:-}" = --build-only ] && build_only=1
jobs=$(nproc)
export KR_CORPUS_DIR="${KR_CORPUS_DIR:-$(cd "$top/.." && pwd)/shared/corpus}"
export CTEST_OUTPUT_ON_FAILURE=1

sysroot="$top/build/armhf-sysroot"
build="$top/build/armhf"

# The -dev packages of every library the CMake lists find; apt adds what they
# need to run.
packages=(
  zlib1g-dev libdeflate-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev libexpat1-dev libssl-dev libicu-dev
  libopenjp2-7-dev libjbig2dec0-dev liblcms2-dev libfontconfig-dev libagg-dev libegl-dev libgles-dev nettle-dev
  libgtest-dev libgmock-dev
)
# The cross compiler brings these itself; their armhf copies would shadow it.
skip='^(libc6|libc6-dev|libc-dev-bin|linux-libc-dev|libgcc-s1|libstdc\+\+6|gcc-12-base|libcrypt-dev|libnsl-dev)$'

make_sysroot() { # the stamp, the package list, is written last
  local apt_dir="$top/build/armhf-apt"
  rm -rf "$sysroot" "$apt_dir"
  mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" "$sysroot"
  : > "$apt_dir/state/status"
  local apt=(-o APT::Architecture=armhf -o APT::Architectures=armhf
             -o Dir::State="$apt_dir/state" -o Dir::State::status="$apt_dir/state/status"
             -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1 -qq)
  echo "armhf: downloading the sysroot's packages"
  apt-get "${apt[@]}" update
  apt-get "${apt[@]}" install --download-only -y --no-install-recommends "${packages[@]}" >/dev/null
  local deb link
  for deb in "$apt_dir"/cache/archives/*.deb; do
    [[ $(dpkg-deb -f "$deb" Package) =~ $skip ]] && continue
    dpkg-deb -x "$deb" "$sysroot"
  done
  # Symbolic links to an absolute path (libz.so to /lib/...) point into the sysroot.
  find "$sysroot" -type l -lname '/*' | while read -r link; do
    ln -sfn "$sysroot$(readlink "$link")" "$link"
  done
  rm -rf "$apt_dir"
  printf '%s\n' "${packages[@]}" > "$sysroot/.packages"
}

if ! printf '%s\n' "${packages[@]}" | cmp -s - "$sysroot/.packages"; then
  make_sysroot
fi
export KR_ARMHF_SYSROOT="$sysroot"

echo "== armhf cross build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/armhf-toolchain.cmake" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DKR_BUILD_BENCH=OFF -DKR_BUILD_JAVA_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target taveloexternel kmvhost kr_tests_armhf
[ $build_only = 1 ] && exit 0

echo "== armhf tests under qemu"
ctest --test-dir "$build" -j "$jobs" --timeout 600 -L armhf
