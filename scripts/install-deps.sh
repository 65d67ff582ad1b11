#!/usr/bin/env bash
# Installs what both trees need on a Debian 12 machine. Safe to run again: it installs
# only what is missing.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-tools libz-mingw-w64-dev
  wine wine64 xvfb xauth x11-utils imagemagick xdotool
  libhidapi-dev libicu-dev libcairo2-dev rapidjson-dev librapidxml-dev libplist-dev libminizip-dev zlib1g-dev
  libjpeg62-turbo-dev libgif-dev
  libavcodec-dev libavutil-dev libyuv-dev libssl-dev
  fonts-dejavu-core
  dpkg-dev locales
  clang libclang-rt-14-dev python3
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
SUDO=
[ "$(id -u)" = 0 ] || SUDO=sudo
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# A decimal-comma locale for the tests of number formatting. Enabled in locale.gen as well, so a
# later locale-gen (the package's own upgrade runs one) keeps it.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  echo "install-deps: generating de_DE.UTF-8"
  if grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen; then
    $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  elif ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi
# The Windows tree builds minizip and libyuv from Debian's source packages.
$SUDO bash "$(dirname "$0")/ensure-deb-src.sh"
