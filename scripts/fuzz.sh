#!/usr/bin/env bash
# Builds every fuzz target as a libFuzzer binary with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, and runs each for KEL_FUZZ_SECONDS (30) seconds,
# starting from its seed corpus, as many at once as there are cores. The targets are those the
# build lists in build-fuzz/fuzz/targets.txt, so a new kel_fuzz_target is run without a change
# here. A crash, a leak, a hang (10 s on one input) or a sanitizer report fails the run; the input
# that caused it is left in build-fuzz/fuzz/crashes/<target>/ and the output in
# build-fuzz/fuzz/logs/<target>.log. Inputs found along the way go to build-fuzz/fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
seconds=${KEL_FUZZ_SECONDS:-30}
jobs=${KEL_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=true
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_FUZZ=ON -DKEL_WERROR=ON >/dev/null

mapfile -t entries < <(grep -v '^$' "$build/fuzz/targets.txt")
names=()
for e in "${entries[@]}"; do names+=("${e%%|*}"); done
[ ${#names[@]} -gt 0 ] || { echo "no fuzz targets"; exit 1; }
cmake --build "$build" -j "$jobs" --target "${names[@]/%/_fuzzer}"

out="$build/fuzz"
rm -rf "$out/crashes" "$out/logs"
mkdir -p "$out/crashes" "$out/logs" "$out/corpus"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$(pwd)/testing/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

# One target: its own working corpus (the seeds in the tree stay as they are), its crash folder.
run_one() {
  local name=${1%%|*} corpus=${1#*|}
  mkdir -p "$out/corpus/$name" "$out/crashes/$name"
  if "$out/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$out/crashes/$name/" "$out/corpus/$name" "$corpus" \
      >"$out/logs/$name.log" 2>&1; then
    echo "fuzz $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$name.log" | grep -o '[0-9]*$') runs, no fault"
  else
    echo "fuzz $name: FAILED, input in $out/crashes/$name/"
    tail -n 40 "$out/logs/$name.log"
    return 1
  fi
}
export -f run_one
export out seconds

start=$(date +%s)
status=0
printf '%s\n' "${entries[@]}" | xargs -d '\n' -P "$jobs" -I{} bash -c 'run_one "$1"' _ {} || status=1
echo "fuzzing took $(( $(date +%s) - start )) s for ${#names[@]} targets on $jobs cores"
exit $status
