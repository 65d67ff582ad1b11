#!/usr/bin/env bash
# Runs every fuzz target of a clang tree built with NELVA_SANITIZE=address or fuzzer for a bounded
# time, several at once, from the seeds and regression inputs kept in fuzz/. New corpus entries stay
# in the build folder; a crash fails the run and names the input to keep in fuzz/regressions/<target>/.
# Usage: run-fuzzers.sh [build folder (build/fuzz)] [seconds per target (30)] [target...]
# With NELVA_FUZZ_TOTAL_SECONDS set, the seconds per target are that wall time shared among the rounds
# of NELVA_JOBS targets at once, so the run takes the same time however many targets there are.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/fuzz}
seconds=${2:-30}
shift $(($# < 2 ? $# : 2))
jobs=${NELVA_JOBS:-$(nproc)}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do
    # The ctest replays (fuzz_<target>_replay) sit beside them in every tree but a fuzzer-only one.
    case $exe in *_replay) continue ;; esac
    [ -x "$exe" ] && targets+=("$(basename "$exe" | sed 's/^fuzz_//')")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzzers: no fuzz targets in $build/fuzz (a clang tree with -DNELVA_SANITIZE=address or fuzzer; build 'fuzzers')"
  exit 1
fi

if [ -n "${NELVA_FUZZ_TOTAL_SECONDS:-}" ]; then
  rounds=$(((${#targets[@]} + jobs - 1) / jobs))
  seconds=$((NELVA_FUZZ_TOTAL_SECONDS / rounds))
  [ "$seconds" -ge 1 ] || seconds=1
fi
echo "run-fuzzers: ${#targets[@]} targets, $seconds s each, $jobs at once"

run_one() {
  local name=$1
  local work=$build/corpus/$name artifacts=$build/artifacts/$name/ log=$build/logs/$name.log
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  local dirs=("$work" "$top/fuzz/corpus/$name")
  [ -d "$top/fuzz/regressions/$name" ] && dirs+=("$top/fuzz/regressions/$name")
  local extra=()
  # The system log keeps the line of each damaged file it meets: libFuzzer's leak check would run after
  # nearly every input and slow the target a hundredfold. property_list checks the same reading for leaks.
  [ "$name" = user_defaults ] && extra+=(-detect_leaks=0)
  # Inputs are capped well above any report, descriptor or settings file the program meets; the
  # property-list seeds nest 600 levels deep, past the readers' bound of 512, in up to 32 KB.
  local max_len=4096
  case $name in property_list | user_defaults) max_len=32768 ;; esac
  # A picture may declare up to the loaders' 100 megapixels, which takes seconds to decode under the
  # sanitizers on a busy machine; it is refused only above that.
  [ "$name" = picture ] && extra+=(-timeout=60)
  # The kept regression inputs are replayed whole by the ctest fuzz_<target>.
  if "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts" ${extra[@]+"${extra[@]}"} "${dirs[@]}" >"$log" 2>&1; then
    echo "fuzz $name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -1)"
    return 0
  fi
  echo "fuzz $name: FAILED (log $log)"
  grep -E '^(==[0-9]+==ERROR|SUMMARY|    #[0-9] )' "$log" | head -20
  for input in "$artifacts"*; do
    [ -f "$input" ] && echo "  keep as a regression input: cp $input $top/fuzz/regressions/$name/<what-it-is>"
  done
  return 1
}

status=0
running=0
for name in "${targets[@]}"; do
  if [ $running -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_one "$name" &
  running=$((running + 1))
done
while [ $running -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
