#!/usr/bin/env bash
# Builds everything and starts the Windows control program, Clikora.exe, under Wine: on the
# user's display when DISPLAY is set, else on a private virtual display. Arguments go to the
# program ("hideWindows" hides its window after about five seconds).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh" || exit 1
bash "$top/scripts/build.sh" || exit 1
. "$top/cmake/wine-common.sh"

exe="$top/build/windows/windows/app/Clikora.exe"
if [ ! -f "$exe" ]; then
  echo "run-clikora: $exe was not built" >&2
  exit 1
fi

nelva_prepare_prefix "$top/build/windows/_wine/prefix"
started_x=
if [ -z "${DISPLAY:-}" ]; then
  nelva_start_xvfb || exit 1
  started_x=1
  echo "run-clikora: no display set; running on the virtual display $DISPLAY"
fi
trap '[ -n "$started_x" ] && nelva_stop_xvfb; wineserver -k 2>/dev/null' EXIT
# The program unpacks its resources and keeps config.ini and its logs beside itself.
cd "$(dirname "$exe")" && wine "$exe" "$@"
