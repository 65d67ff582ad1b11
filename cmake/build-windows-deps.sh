#!/usr/bin/env bash
# Builds minizip and libyuv for the MinGW-w64 tree from Debian's source packages into a
# cached prefix. Usage: build-windows-deps.sh PREFIX. Safe to run again: a finished
# prefix is left alone.
set -euo pipefail
prefix=$1
here=$(cd "$(dirname "$0")" && pwd)
stamp="$prefix/.nelva-deps-1"
[ -f "$stamp" ] && exit 0

cc=x86_64-w64-mingw32-gcc-posix
ar=x86_64-w64-mingw32-gcc-ar-posix
work="$prefix.work"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include/minizip" "$prefix/lib"
cd "$work"

if ! apt-get source --print-uris minizip >/dev/null 2>&1; then
  echo "build-windows-deps: no deb-src entries; run scripts/install-deps.sh first" >&2
  exit 1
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
