#!/usr/bin/env bash
# Builds everything and starts the Windows control program under Wine (on a private
# virtual display when none is set). Until Clikora exists it starts what does.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh" || exit 1
bash "$top/scripts/build.sh" || exit 1
. "$top/cmake/wine-common.sh"

exe=
for candidate in windows/app/Clikora.exe windows/launcher/NelvaServer.exe; do
  if [ -f "$top/build/windows/$candidate" ]; then
    exe="$top/build/windows/$candidate"
    break
  fi
done
if [ -z "$exe" ]; then
  echo "run-clikora: Clikora.exe is not built yet (the Windows control program is still to come); nothing to start."
  exit 0
fi
[ "$(basename "$exe")" = Clikora.exe ] || echo "run-clikora: Clikora.exe is not built yet; starting $(basename "$exe") instead."

nelva_prepare_prefix "$top/build/windows/_wine/prefix"
started_x=
if [ -z "${DISPLAY:-}" ]; then
  nelva_start_xvfb || exit 1
  started_x=1
  echo "run-clikora: no display set; running on the virtual display $DISPLAY"
fi
trap '[ -n "$started_x" ] && nelva_stop_xvfb; wineserver -k 2>/dev/null' EXIT
cd "$(dirname "$exe")" && wine "$exe" "$@"
