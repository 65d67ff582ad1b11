#!/usr/bin/env bash
# Builds everything and runs every test of both trees, then the native tree again under
# AddressSanitizer with UndefinedBehaviorSanitizer (clang, with the fuzz targets) and under
# ThreadSanitizer (g++), then the fuzz targets for a bounded time. Exits non-zero when any fails. NELVA_SANITIZERS=0 skips the sanitizer and fuzz
# steps (a quick local run). The fuzz targets share NELVA_FUZZ_TOTAL_SECONDS (120) of wall time,
# NELVA_JOBS at once; NELVA_FUZZ_SECONDS instead gives each target its own time.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Build folders under NELVA_BUILD_DIR (build): helpers sharing one clone give each their own.
builds=${NELVA_BUILD_DIR:-$top/build}
jobs=${NELVA_JOBS:-$(nproc)}
status=0
step() { echo "== $1 ($(date -u +%H:%M:%S))"; }
step "install"
bash "$top/scripts/install-deps.sh" || exit 1
step "build"
bash "$top/scripts/build.sh" || exit 1
step "native tree"
ctest --test-dir "$builds/native" --output-on-failure -j "$jobs" || status=1
step "windows tree (under Wine)"
"$top/cmake/wine-session.sh" ctest --test-dir "$builds/windows" --output-on-failure -j "$jobs" || status=1

if [ "${NELVA_SANITIZERS:-1}" != 0 ]; then
  # Any report ends the program with a failure, so the test that met it fails.
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
  # AddressSanitizer with clang, whose tree holds the fuzz targets too: they share its libraries.
  fuzz_tree=
  step "native tree under address sanitizer, with the fuzz targets"
  if bash "$top/scripts/configure.sh" "$builds/asan" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DNELVA_SANITIZE=address && cmake --build "$builds/asan" -j "$jobs" --target nelva_tests fuzzers; then
    fuzz_tree=$builds/asan
    # The stress tests run longer here, where the sanitizers watch every access.
    NELVA_STRESS_SCALE=${NELVA_STRESS_SCALE_ASAN:-8} ctest --test-dir "$builds/asan" --output-on-failure -j "$jobs" ||
      status=1
  else
    status=1
  fi

  step "native tree under thread sanitizer"
  if bash "$top/scripts/configure.sh" "$builds/tsan" -DNELVA_SANITIZE=thread &&
    cmake --build "$builds/tsan" -j "$jobs" --target nelva_tests; then
    NELVA_STRESS_SCALE=${NELVA_STRESS_SCALE_TSAN:-2} ctest --test-dir "$builds/tsan" --output-on-failure -j "$jobs" ||
      status=1
  else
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
step "done"
exit $status
