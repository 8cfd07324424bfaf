#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the stand-in need.
# Idempotent: packages already present are left alone. Runs as root, or through sudo.
#   setup.sh            what the build and the tests need
#   setup.sh windows    what scripts/test-windows.sh needs: mingw-w64, wine, npm,
#                       and what cross-builds Qt from source (scripts/build-qt-mingw.sh)
#   setup.sh libcxx     what scripts/test-compilers.sh adds: LLVM's libc++
#   setup.sh stress     what scripts/flaky-check.sh adds: a load generator
set -euo pipefail

# The Windows cross check: a 64-bit wine runs the mingw-w64 builds headless.
# npm (which the machine may already have from another source) fetches simdjson.
# Qt's configure runs perl and builds its host tools with g++.
windows_packages=(g++-mingw-w64-x86-64-posix wine64 g++ make perl xz-utils)
libcxx_packages=(libc++-14-dev libc++abi-14-dev)

packages=(
  build-essential cmake ninja-build pkg-config git
  python3 python3-dev pybind11-dev
  qtbase5-dev qttools5-dev libqt5opengl5-dev
  libsimdjson-dev libfast-float-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-tidy
  xvfb xauth
  assimp-testmodels libassimp-dev
  locales
)

case ${1:-} in
  windows)
    packages=("${windows_packages[@]}")
    command -v npm >/dev/null 2>&1 || packages+=(npm)
    ;;
  libcxx) packages=("${libcxx_packages[@]}") ;;
  stress) packages=(stress-ng) ;;
  "") ;;
  *) echo "setup: unknown group ${1}" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
