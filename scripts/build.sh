#!/usr/bin/env bash
# Configures and builds both trees: build/native and build/windows.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Build folders under NELVA_BUILD_DIR (build): helpers sharing one clone give each their own.
builds=${NELVA_BUILD_DIR:-$top/build}
jobs=${NELVA_JOBS:-$(nproc)}
bash "$top/scripts/configure.sh" "$builds/native"
cmake --build "$builds/native" -j "$jobs"
bash "$top/scripts/configure.sh" "$builds/windows" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake"
cmake --build "$builds/windows" -j "$jobs"
