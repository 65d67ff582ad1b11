#!/usr/bin/env bash
# Builds everything and runs every test of both trees, then the native tree again under
# AddressSanitizer with UndefinedBehaviorSanitizer (clang, with the fuzz targets) and under
# ThreadSanitizer (g++), then the fuzz targets for a bounded time. Exits non-zero when any fails.
# NELVA_SANITIZERS=0 skips the sanitizer and fuzz steps (a quick local run). The fuzz targets share
# NELVA_FUZZ_TOTAL_SECONDS (120) of wall time, NELVA_JOBS at once; NELVA_FUZZ_SECONDS instead gives each
# target its own time.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Build folders under NELVA_BUILD_DIR (build): helpers sharing one clone give each their own.
builds=${NELVA_BUILD_DIR:-$top/build}
jobs=${NELVA_JOBS:-$(nproc)}
status=0
step() { echo "== $1 ($(date -u +%H:%M:%S))"; }
step "install"
bash "$top/scripts/install-deps.sh" || exit 1

# Each tree's tests run while the next tree builds. The build runs at low priority, so it takes only
# the processor time the tests leave and the tests run as they would alone.
beside=
beside_log=$builds/tests-beside-build.log
run_beside() {
  local name=$1
  shift
  step "$name (beside the next build)"
  "$@" >"$beside_log" 2>&1 &
  beside=$!
}
finish_beside() {
  [ -n "$beside" ] || return 0
  wait "$beside" || status=1
  cat "$beside_log"
  step "tests beside the build finished"
  beside=
}
build_low() { nice -n 10 "$@"; }

step "native build"
bash "$top/scripts/build.sh" native || exit 1
run_beside "native tree" ctest --test-dir "$builds/native" --output-on-failure -j "$jobs"
step "windows build"
build_low bash "$top/scripts/build.sh" windows || { finish_beside; exit 1; }
finish_beside
run_beside "windows tree (under Wine)" \
  "$top/cmake/wine-session.sh" ctest --test-dir "$builds/windows" --output-on-failure -j "$jobs"

if [ "${NELVA_SANITIZERS:-1}" != 0 ]; then
  # Any report ends the program with a failure, so the test that met it fails.
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

  # AddressSanitizer with clang, whose tree holds the fuzz targets too: they share its libraries.
  fuzz_tree=
  step "address sanitizer build, with the fuzz targets"
  if build_low bash "$top/scripts/configure.sh" "$builds/asan" -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DNELVA_SANITIZE=address &&
    build_low cmake --build "$builds/asan" -j "$jobs" --target nelva_tests fuzzers; then
    fuzz_tree=$builds/asan
  else
    status=1
  fi
  finish_beside
  if [ -n "$fuzz_tree" ]; then
    # The stress tests run longer here, where the sanitizers watch every access.
    run_beside "native tree under address sanitizer" env NELVA_STRESS_SCALE="${NELVA_STRESS_SCALE_ASAN:-8}" \
      ctest --test-dir "$builds/asan" --output-on-failure -j "$jobs"
  fi

  step "thread sanitizer build"
  tsan_built=0
  if build_low bash "$top/scripts/configure.sh" "$builds/tsan" -DNELVA_SANITIZE=thread &&
    build_low cmake --build "$builds/tsan" -j "$jobs" --target nelva_tests; then
    tsan_built=1
  else
    status=1
  fi
  finish_beside
  if [ $tsan_built = 1 ]; then
    step "native tree under thread sanitizer"
    NELVA_STRESS_SCALE=${NELVA_STRESS_SCALE_TSAN:-2} ctest --test-dir "$builds/tsan" --output-on-failure -j "$jobs" ||
      status=1
  fi

  step "fuzz targets"
  if [ -z "$fuzz_tree" ]; then
    status=1
  elif [ -n "${NELVA_FUZZ_SECONDS:-}" ]; then
    NELVA_JOBS=$jobs NELVA_FUZZ_TOTAL_SECONDS= bash "$top/scripts/run-fuzzers.sh" "$fuzz_tree" "$NELVA_FUZZ_SECONDS" || status=1
  else
    NELVA_JOBS=$jobs NELVA_FUZZ_TOTAL_SECONDS=${NELVA_FUZZ_TOTAL_SECONDS:-120} \
      bash "$top/scripts/run-fuzzers.sh" "$fuzz_tree" || status=1
  fi
fi
finish_beside
step "done"
exit $status
