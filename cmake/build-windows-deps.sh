#!/usr/bin/env bash
# Builds minizip, libyuv and Google Benchmark for the MinGW-w64 tree from Debian's source
# packages into a cached prefix. Usage: build-windows-deps.sh PREFIX. Safe to run again: what
# a finished prefix holds is left alone (each part has its stamp).
set -euo pipefail
prefix=$1
here=$(cd "$(dirname "$0")" && pwd)
stamp="$prefix/.nelva-deps-1"
bench_stamp="$prefix/.nelva-bench-1"
[ -f "$stamp" ] && [ -f "$bench_stamp" ] && exit 0

cc=x86_64-w64-mingw32-gcc-posix
ar=x86_64-w64-mingw32-gcc-ar-posix
work="$prefix.work"
rm -rf "$work"
[ -f "$stamp" ] || rm -rf "$prefix"
mkdir -p "$work" "$prefix/include/minizip" "$prefix/lib"
cd "$work"

if ! apt-get source --print-uris minizip >/dev/null 2>&1; then
  echo "build-windows-deps: no deb-src entries; run scripts/install-deps.sh first" >&2
  exit 1
fi

# Google Benchmark: its own CMake, static library and headers (the Windows benchmarks).
if [ ! -f "$bench_stamp" ]; then
  apt-get source -qq benchmark >/dev/null 2>&1 || apt-get source benchmark
  gb=$(find . -maxdepth 1 -type d -name 'benchmark-*' | head -n 1)
  # Debian's source has no git history: the version is given.
  cmake -S "$gb" -B "$gb/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" -DCMAKE_CROSSCOMPILING_EMULATOR= \
    -DGIT_VERSION="${gb#./benchmark-}" -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF \
    -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_INSTALL_DOCS=OFF \
    -Wno-dev >"$work/bench-configure.log" 2>&1 || { cat "$work/bench-configure.log" >&2; exit 1; }
  cmake --build "$gb/build" --target benchmark >/dev/null
  cp "$gb/build/src/libbenchmark.a" "$prefix/lib/"
  cp -r "$gb/include/benchmark" "$prefix/include/"
  touch "$bench_stamp"
fi
if [ -f "$stamp" ]; then
  rm -rf "$work"
  echo "build-windows-deps: Google Benchmark ready in $prefix"
  exit 0
fi

apt-get source -qq minizip libyuv >/dev/null 2>&1 || apt-get source minizip libyuv

# minizip: a handful of C files over zlib (libz-mingw-w64-dev).
mz=$(find . -maxdepth 1 -type d -name 'minizip-*' | head -n 1)
objs=()
for f in ioapi unzip zip mztools iowin32; do
  $cc -O2 -DNOCRYPT= -c "$mz/$f.c" -o "$mz/$f.o"
  objs+=("$mz/$f.o")
done
$ar rcs "$prefix/lib/libminizip.a" "${objs[@]}"
cp "$mz"/{ioapi,unzip,zip,mztools,iowin32}.h "$prefix/include/minizip/"

# libyuv: its own CMake, static library only.
yuv=$(find . -maxdepth 1 -type d -name 'libyuv-*' | head -n 1)
cmake -S "$yuv" -B "$yuv/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" -DCMAKE_CROSSCOMPILING_EMULATOR= \
  -DCMAKE_DISABLE_FIND_PACKAGE_JPEG=ON -Wno-dev >"$work/yuv-configure.log" 2>&1 || { cat "$work/yuv-configure.log" >&2; exit 1; }
cmake --build "$yuv/build" --target yuv >/dev/null
cp "$yuv/build/libyuv.a" "$prefix/lib/"
cp -r "$yuv/include/." "$prefix/include/"

rm -rf "$work"
touch "$stamp"
echo "build-windows-deps: minizip and libyuv ready in $prefix"
