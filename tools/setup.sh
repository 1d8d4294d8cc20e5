#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: apt-get update runs only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev
  libgl-dev libegl-dev libglx-dev libopengl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 mesa-utils
  libopenal-dev libopenal1 libvorbis-dev libogg-dev
  libpugixml-dev libminizip-dev liblzo2-dev libboost-dev zlib1g-dev
  libfreetype-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  zip unzip libplist-utils python3
  libplist-dev  # benchmarks only: the property-list benchmark compares against it
  locales-all
  xvfb  # one game test runs on an X server of its own and kills it
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi
