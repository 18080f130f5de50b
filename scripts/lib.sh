#!/usr/bin/env bash
# Shared set-up for scripts/run and scripts/test: installs the missing Debian
# packages, configures and builds into build/.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZESTRANO_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev
  portaudio19-dev libasound2-dev libjack-jackd2-dev jackd2
  libzip-dev zip unzip libsimpleini-dev libsndfile1-dev libcli11-dev
  libgtest-dev libbenchmark-dev xvfb xauth clang-14 libclang-rt-14-dev
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ "${#missing[@]}" -eq 0 ]; then return; fi
  echo "Installing missing packages: ${missing[*]}"
  as_root apt-get update -o DPkg::Lock::Timeout=600
  echo 'jackd2 jackd/tweak_rt_limits boolean false' | as_root debconf-set-selections
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=600 \
    --no-install-recommends "${missing[@]}"
}

configure_and_build() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$BUILD"
}
