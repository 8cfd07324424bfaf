#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the stand-in need.
# Idempotent: packages already present are left alone. Runs as root, or through sudo.
# Extra package names as arguments are installed too (for a script that needs
# one the build does not, such as stress-ng).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  python3 python3-dev pybind11-dev
  qtbase5-dev qttools5-dev libqt5opengl5-dev
  libsimdjson-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-tidy
  xvfb xauth
  assimp-testmodels libassimp-dev
  "$@"
)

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
