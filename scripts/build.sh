#!/usr/bin/env bash
# Configures and builds both trees: build/native and build/windows.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${NELVA_JOBS:-$(nproc)}
cmake -S "$top" -B "$top/build/native" -G Ninja >/dev/null
cmake --build "$top/build/native" -j "$jobs"
cmake -S "$top" -B "$top/build/windows" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$top/build/windows" -j "$jobs"
