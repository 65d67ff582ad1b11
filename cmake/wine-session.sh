#!/usr/bin/env bash
# Runs a command (usually ctest over the Windows tree) with one private display and one
# persistent wineserver for all the Windows programs it starts, then stops both.
# Usage: wine-session.sh COMMAND [ARGS...]; the prefix goes in the build folder named
# by --test-dir, or the current one.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-common.sh"

build=
prev=
for a in "$@"; do
  [ "$prev" = "--test-dir" ] && build=$a
  prev=$a
done
[ -n "$build" ] || build=$(pwd)
build=$(cd "$build" && pwd)

cleanup() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  nelva_stop_xvfb
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "${DISPLAY:-}" ]; then
  nelva_start_xvfb || exit 1
fi
nelva_prepare_prefix "$build/_wine/prefix"
# A persistent server makes each program start take hundredths of a second.
wineserver -p
# Start Wine's own services now, on our /dev/null: started by the first test they would
# hold that test's output pipe open for as long as the server lives, and ctest waits.
wine cmd /c exit </dev/null >/dev/null 2>&1
export NELVA_WINE_SESSION=1
"$@"
