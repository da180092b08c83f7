#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the main job need,
# when they are missing. Safe to run again; needs root (or sudo) only when
# something is missing.
set -euo pipefail

# `install-deps.sh armhf`: the cross compiler and qemu of tools/armhf.sh instead.
if [ "${1:-}" = armhf ]; then
  packages=(g++-arm-linux-gnueabihf qemu-user)
else
packages=(
  g++ cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libdeflate-dev libpng-dev libjpeg62-turbo-dev libopenjp2-7-dev libjbig2dec0-dev liblcms2-dev libgs-common libexpat1-dev libfreetype-dev
  libssl-dev libicu-dev libagg-dev libfontconfig-dev nettle-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  openjdk-17-jdk-headless
  fonts-dejavu-core fonts-liberation2 fonts-nanum fonts-wqy-microhei fonts-tlwg-loma-otf
  fonts-hosny-amiri python3-fonttools unicode-data fonts-urw-base35 poppler-data
  python3-olefile unzip fonts-stix qpdf poppler-utils
  fonts-crosextra-carlito fonts-crosextra-caladea fonts-noto-cjk fonts-opensymbol
)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
