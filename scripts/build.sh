#!/usr/bin/env bash
# Set-up and build: installs what is missing, cross-builds the dependencies
# (cached outside the clone) and builds everything into BUILD (default ./build).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KW_BUILD_DIR:-$here/build}
bash "$here/scripts/setup-system.sh"
prefix=$(bash "$here/scripts/build-deps.sh" | tail -n 1)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw32-toolchain.cmake" \
      -DPIXMO_DEPS_PREFIX="$prefix" >/dev/null
cmake --build "$build" -j "$(nproc)"
