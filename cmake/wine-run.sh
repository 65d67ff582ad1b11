#!/usr/bin/env bash
# Runs one Windows executable under Wine: ctest's emulator for the Windows tree.
# Inside wine-session.sh it only runs the program; alone it brings its own prefix
# (inside the build folder), display and clean-up.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-common.sh"
limit=${NELVA_WINE_TIMEOUT:-600}

if [ "${NELVA_WINE_SESSION:-}" = 1 ]; then
  exec timeout -k 10 "$limit" wine "$@"
fi

root=$(nelva_build_root "$1") || root=$(pwd)
nelva_prepare_prefix "$root/_wine/prefix"
if [ -z "${DISPLAY:-}" ]; then
  nelva_start_xvfb || exit 1
fi
timeout -k 10 "$limit" wine "$@"
rc=$?
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
nelva_stop_xvfb
exit $rc
