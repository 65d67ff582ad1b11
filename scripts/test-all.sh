#!/usr/bin/env bash
# Builds everything and runs every test of both trees. Exits non-zero when any fails.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh" || exit 1
bash "$top/scripts/build.sh" || exit 1
jobs=${NELVA_JOBS:-$(nproc)}
status=0
echo "== native tree"
ctest --test-dir "$top/build/native" --output-on-failure -j "$jobs" || status=1
echo "== windows tree (under Wine)"
"$top/cmake/wine-session.sh" ctest --test-dir "$top/build/windows" --output-on-failure -j "$jobs" || status=1
exit $status
