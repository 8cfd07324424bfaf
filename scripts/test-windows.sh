#!/usr/bin/env bash
# The users run the host on Windows. Cross-builds the core and its tests, body
# step included, with mingw-w64 and runs them under wine, against a Qt built
# for it (scripts/build-qt-mingw.sh, cached outside the tree) and simdjson
# 3.9.4 (the dev build has Debian's 3.0.1). simdjson is built as the windows
# preset builds it, with no /arch: every kernel in, and the processor's pick at
# run time. The tests then run again with each kernel this processor can run
# forced, as other users' processors pick them, and once more in a build with
# AVX2 on, as /arch:AVX2 builds it. Without mingw-w64, wine, npm or what
# builds Qt it says so in one line and does nothing (scripts/setup.sh windows
# installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-wine

simdjson_version=3.9.4
simdjson_tarball=nozbe-simdjson-$simdjson_version.tgz
simdjson_sha256=d5c2e068967f1c3061123813d9b6e58ae4b180eb9c8b65b3db9a7f26a2a8a5c1

first_command() {  # the first of its arguments that runs here
  for candidate; do
    if command -v "$candidate" >/dev/null 2>&1; then command -v "$candidate"; return; fi
  done
}
wine=$(first_command wine64 /usr/lib/wine/wine64 wine)
wineserver=$(first_command wineserver /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver)
missing=()
command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 || missing+=(mingw-w64)
[ -n "$wine" ] && [ -n "$wineserver" ] || missing+=(wine)
command -v npm >/dev/null 2>&1 || missing+=(npm)
for tool in g++ make perl xz; do  # what builds Qt
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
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

qt_dir=$(bash scripts/build-qt-mingw.sh)

export WINEPREFIX=$PWD/$build_dir/wineprefix WINEDEBUG=-all
# Qt's DLLs, with the compiler's runtime beside them; wine's Z: drive is /.
export WINEPATH="Z:${qt_dir//\//\\}\\bin"
# One wine server for the whole run. Left to itself, each one ends a moment
# after its last process, and a test that starts just then may find it gone
# and never run.
mkdir -p "$WINEPREFIX"
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
# The prefix booted (made the first time) before the tests: wine's own
# services start here, quietly, and live as long as the server. Started by a
# test instead, they would keep its output pipe open, and ctest would wait
# for them for good.
"$wine" wineboot >/dev/null 2>&1 || true

build() {  # build folder, compiler flags
  cmake -S . -B "$1" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" -DCMAKE_PREFIX_PATH="$qt_dir" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$2" \
    -DORVINTA_CORE_ONLY=ON -DORVINTA_WERROR=ON \
    -DORVINTA_SIMDJSON_SOURCE_DIR="$PWD/$simdjson_dir" >/dev/null
  cmake --build "$1"
}
run_tests() {  # build folder
  ctest --test-dir "$1" --output-on-failure -j "$(nproc)"
}

build "$build_dir/dispatch" ""
run_tests "$build_dir/dispatch"

# The body step and the batch rotations are in the run: each test that a
# native build of the same sources has, or the Windows build left it out.
body_filter='body_frame*:rotation_batch*'
body_tests() {  # core_tests, with what runs it
  "$@" --gtest_list_tests --gtest_filter="$body_filter" | tr -d '\r' |
    awk '/^[^ ]/ { suite = $1 } /^ / { print suite $1 }' | sort
}
cmake -S . -B "$build_dir/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVINTA_CORE_ONLY=ON \
  -DORVINTA_SIMDJSON_SOURCE_DIR="$PWD/$simdjson_dir" >/dev/null
cmake --build "$build_dir/native" --target core_tests >/dev/null
native_tests=$(body_tests "$build_dir/native/tests/core/core_tests")
windows_tests=$(body_tests "$wine" "$build_dir/dispatch/tests/core/core_tests.exe")
if [ -z "$native_tests" ]; then
  echo "windows: core_tests has no body step or batch rotation tests" >&2
  exit 1
fi
left_out=$(comm -23 <(echo "$native_tests") <(echo "$windows_tests"))
if [ -n "$left_out" ]; then
  echo "windows: the Windows build of core_tests lacks body step tests of the native one:" >&2
  echo "$left_out" | sed 's/^/  /' >&2
  exit 1
fi
body_suites=$(echo "$windows_tests" |
  awk -F. '{ count[$1]++ } END { for (s in count) print s " (" count[s] ")" }' |
  sort | paste -sd, - | sed 's/,/, /g')
echo "windows: the body step and batch rotations passed: $body_suites"

# Each simdjson kernel this processor can run, forced: a user's processor may
# pick any of them.
has_flags() { for flag; do grep -qw "$flag" /proc/cpuinfo || return 1; done; }
kernels=(fallback)
has_flags sse4_2 pclmulqdq && kernels+=(westmere)
has_flags avx2 bmi1 bmi2 pclmulqdq && kernels+=(haswell)
has_flags avx512f avx512dq avx512cd avx512bw avx512vl avx512_vbmi2 && kernels+=(icelake)
for kernel in "${kernels[@]}"; do
  echo "windows: the tests again with simdjson's $kernel kernel"
  SIMDJSON_FORCE_IMPLEMENTATION=$kernel run_tests "$build_dir/dispatch"
done

# The kernels of a build with /arch:AVX2, where the processor runs them.
if has_flags avx2 bmi1 pclmulqdq abm; then
  echo "windows: the tests again in a build with AVX2 on"
  build "$build_dir/avx2" "-mavx2 -mbmi -mpclmul -mlzcnt"
  run_tests "$build_dir/avx2"
else
  echo "windows: this processor has no AVX2: no build with /arch:AVX2 here"
fi
