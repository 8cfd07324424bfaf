#!/usr/bin/env bash
# Checks of the shipped code (core/, bridge/, entry/) beyond the tests: layers
# point down, the given build (default build-dev/, the dev preset) compiled the
# shipped targets with warnings as errors and imports no Qt function newer than
# the host's, and clang-tidy finds nothing in them.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-dev}

bash scripts/check-layers.sh

if ! grep -q 'ORVINTA_WERROR:BOOL=ON' "$build_dir/CMakeCache.txt"; then
  echo "check-code: $build_dir is not built with ORVINTA_WERROR=ON" >&2
  exit 1
fi
echo "check-code: shipped targets built with warnings as errors in $build_dir"

bash scripts/check-qt-floor.sh "$build_dir"

# clang-tidy needs a compile command per file; the unity build has one per
# batch, so it reads those of a configure-only tree without unity batches.
tidy_dir=build-tidy
cmake -S . -B "$tidy_dir" -G Ninja -DPython_EXECUTABLE=/usr/bin/python3 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=OFF -DORVINTA_BUILD_TESTS=OFF >/dev/null
mapfile -t sources < <(find core bridge entry -name '*.cpp' | sort)
if ! printf '%s\n' "${sources[@]}" |
    xargs -P "$(nproc)" -n 4 clang-tidy -p "$tidy_dir" --quiet 2>/dev/null; then
  echo "check-code: clang-tidy found faults (above)" >&2
  exit 1
fi
echo "check-code: clang-tidy clean on ${#sources[@]} files"
