#!/usr/bin/env bash
# Configures and builds both trees: build/native and build/windows.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Build folders under NELVA_BUILD_DIR (build): helpers sharing one clone give each their own.
builds=${NELVA_BUILD_DIR:-$top/build}
jobs=${NELVA_JOBS:-$(nproc)}
# NELVA_DEBUG_INFO=lines (CI) builds both with line tables only.
options=()
[ -n "${NELVA_DEBUG_INFO:-}" ] && options+=(-DNELVA_DEBUG_INFO="$NELVA_DEBUG_INFO")
bash "$top/scripts/configure.sh" "$builds/native" ${options[@]+"${options[@]}"}
cmake --build "$builds/native" -j "$jobs"
echo "build.sh: windows tree ($(date -u +%H:%M:%S))"
bash "$top/scripts/configure.sh" "$builds/windows" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  ${options[@]+"${options[@]}"}
cmake --build "$builds/windows" -j "$jobs"
