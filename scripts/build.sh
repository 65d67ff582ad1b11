#!/usr/bin/env bash
# Configures and builds both trees, build/native and build/windows, or those named:
# build.sh [native] [windows]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Build folders under NELVA_BUILD_DIR (build): helpers sharing one clone give each their own.
builds=${NELVA_BUILD_DIR:-$top/build}
jobs=${NELVA_JOBS:-$(nproc)}
# NELVA_DEBUG_INFO=lines (CI) builds with line tables only.
options=()
[ -n "${NELVA_DEBUG_INFO:-}" ] && options+=(-DNELVA_DEBUG_INFO="$NELVA_DEBUG_INFO")
trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(native windows)
for tree in "${trees[@]}"; do
  case $tree in
    native) bash "$top/scripts/configure.sh" "$builds/native" ${options[@]+"${options[@]}"} ;;
    windows) bash "$top/scripts/configure.sh" "$builds/windows" \
      -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" ${options[@]+"${options[@]}"} ;;
    *) echo "build.sh: no tree '$tree' (native, windows)" >&2; exit 2 ;;
  esac
  cmake --build "$builds/$tree" -j "$jobs"
done
