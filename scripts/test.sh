#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the tests, builds the
# release preset without unity units, then the tests again in a build with
# ASan and UBSan, the plug-in under the host's Python 3.8 when the machine has
# one, and the fuzz target for a bounded time.
# Exit status is non-zero if anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset dev
cmake --build --preset dev
ctest --preset dev -j "$(nproc)"
bash scripts/check-code.sh build-dev

# Once without unity units, tests and benchmarks included: a file that uses
# what it does not include fails here, and every header compiles alone.
cmake --preset release
cmake --build --preset release
python3 scripts/check-headers.py build-release

cmake --preset asan
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"

bash scripts/test-python38.sh

# What the Windows host meets: the core under wine, clang, a multi-config
# generator and libc++.
bash scripts/setup.sh windows
bash scripts/test-windows.sh
bash scripts/setup.sh libcxx
bash scripts/test-compilers.sh

bash fuzz/run.sh "${ORVINTA_FUZZ_SECONDS:-30}"
