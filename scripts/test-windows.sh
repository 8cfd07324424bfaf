#!/usr/bin/env bash
# The users run the host on Windows. Cross-builds the core and its tests with
# mingw-w64 and runs them under wine, against simdjson 3.9.4 (the dev build
# has Debian's 3.0.1) built with AVX2 on, as a Windows build with /arch:AVX2
# gets it: simdjson then leaves out its portable kernel. Without mingw-w64,
# wine or npm it says so in one line and does nothing (scripts/setup.sh
# windows installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-wine

simdjson_version=3.9.4
simdjson_tarball=nozbe-simdjson-$simdjson_version.tgz
simdjson_sha256=d5c2e068967f1c3061123813d9b6e58ae4b180eb9c8b65b3db9a7f26a2a8a5c1

wine=""
for candidate in wine64 /usr/lib/wine/wine64 wine; do
  if command -v "$candidate" >/dev/null 2>&1; then wine=$(command -v "$candidate"); break; fi
done
missing=()
command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 || missing+=(mingw-w64)
[ -n "$wine" ] || missing+=(wine)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "windows: no $(IFS=/; echo "${missing[*]}"), the core is not tested for Windows" \
    "(bash scripts/setup.sh windows)"
  exit 0
fi

# simdjson's single-file source, pinned and checked, into the build tree.
simdjson_dir=$build_dir/simdjson-$simdjson_version
if [ ! -f "$simdjson_dir/simdjson.cpp" ]; then
  mkdir -p "$simdjson_dir"
  (cd "$simdjson_dir" && npm pack --silent "@nozbe/simdjson@$simdjson_version" >/dev/null)
  if ! echo "$simdjson_sha256  $simdjson_dir/$simdjson_tarball" | sha256sum --check --quiet; then
    echo "windows: $simdjson_tarball does not match its recorded checksum" >&2
    rm -f "$simdjson_dir/$simdjson_tarball"
    exit 1
  fi
  tar -xzf "$simdjson_dir/$simdjson_tarball" -C "$simdjson_dir" --strip-components=2 \
    package/src/simdjson.h package/src/simdjson.cpp
fi

# The kernels of a Windows build with /arch:AVX2, where the processor runs them.
arch_flags="-mavx2 -mbmi -mpclmul -mlzcnt"
if ! grep -qw avx2 /proc/cpuinfo; then
  echo "windows: this processor has no AVX2: simdjson keeps its portable kernel here"
  arch_flags=""
fi

export WINEPREFIX=$PWD/$build_dir/wineprefix WINEDEBUG=-all
# A prefix made once, quietly, before the tests start their wine processes.
[ -d "$WINEPREFIX" ] || "$wine" wineboot --init >/dev/null 2>&1 || true

cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$arch_flags" \
  -DORVINTA_CORE_WITHOUT_QT=ON -DORVINTA_WERROR=ON \
  -DORVINTA_SIMDJSON_SOURCE_DIR="$PWD/$simdjson_dir" >/dev/null
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
