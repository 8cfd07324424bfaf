#!/usr/bin/env bash
# The shipped code under what a Windows build meets that the dev build does
# not: clang, a multi-config generator (as Visual Studio's is), the install
# step, and LLVM's libc++. The clang build's plug-in folder, built and
# installed, must hold both modules and the layout side by side, and is
# driven from Python against the dev build's simulator (scripts/test.sh
# builds it first). Without libc++ that part says so in one line.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_dir=build-clang
libcxx_dir=build-libcxx
shipped=(main OrvintaMoCap)

# What the host loads: the two modules and the layout, nothing else.
check_plugin_folder() {
  local folder=$1 entries
  entries=$(cd "$folder" && ls -A | sed -E 's/\.(cpython|cp)[^.]*\.(so|pyd)$/.module/; s/\.(so|pyd)$/.module/' | sort | tr '\n' ' ')
  if [ "$entries" != "OrvintaMoCap.module OrvintaMoCap.ui main.module " ]; then
    echo "compilers: $folder holds: $entries" >&2
    return 1
  fi
}

cmake -S . -B "$clang_dir" -G "Ninja Multi-Config" -DCMAKE_CXX_COMPILER=clang++ \
  -DORVINTA_BUILD_TESTS=OFF -DORVINTA_WERROR=ON -DCMAKE_UNITY_BUILD=ON >/dev/null
cmake --build "$clang_dir" --config Release --target "${shipped[@]}" RLPy
rm -rf "$clang_dir/install"
cmake --install "$clang_dir" --config Release --prefix "$clang_dir/install" >/dev/null
for folder in "$clang_dir/plugin/OrvintaMoCap" "$clang_dir/install/plugin/OrvintaMoCap"; do
  check_plugin_folder "$folder"
  QT_QPA_PLATFORM=offscreen /usr/bin/python3 tests/python/plugin_session.py --plugin-dir "$folder" \
    --standin-dir "$clang_dir/standin/python" --simulator build-dev/bin/orvinta-capture-sim
done
echo "compilers: clang, multi-config: the plug-in folder opens its panel, built and installed"

if ! echo '#include <charconv>' | clang++ -stdlib=libc++ -x c++ -fsyntax-only - 2>/dev/null; then
  echo "compilers: no libc++, the shipped code is not built with it (bash scripts/setup.sh libcxx)"
  exit 0
fi
libcxx=-stdlib=libc++
cmake -S . -B "$libcxx_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$libcxx" -DCMAKE_MODULE_LINKER_FLAGS="$libcxx" \
  -DCMAKE_SHARED_LINKER_FLAGS="$libcxx" -DCMAKE_EXE_LINKER_FLAGS="$libcxx" \
  -DORVINTA_BUILD_TESTS=OFF -DORVINTA_WERROR=ON -DCMAKE_UNITY_BUILD=ON >/dev/null
cmake --build "$libcxx_dir" --target "${shipped[@]}"
echo "compilers: the shipped modules build with libc++"
