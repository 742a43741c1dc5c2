#!/usr/bin/env bash
# Runs every fuzz target's libFuzzer binary, built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in the sanitizer build build-sanitize/ (scripts/configure.sh
# sanitize; after scripts/test.sh --sanitize nothing is left to build). The targets are those the
# build lists in build-sanitize/fuzz/targets.txt, so a new kel_fuzz_target is run without a
# change here.
#
# The whole run takes KEL_FUZZ_BUDGET seconds (180), however many targets there are: they run as
# many at once as there are cores (KEL_JOBS), each from its seed corpus for an equal share of the
# budget (at least a second). A crash, a leak, a hang (10 s on one input) or a sanitizer report
# fails the run; the input that caused it is left in build-sanitize/fuzz/crashes/<target>/ and
# the output in build-sanitize/fuzz/logs/<target>.log. Inputs found along the way go to
# build-sanitize/fuzz/corpus/ and are fuzzed on from there the next time.
set -euo pipefail
. "$(dirname "$0")/lib/options.sh"
options_check "" 0 -- "$@"
cd "$(dirname "$0")/.."

budget=${KEL_FUZZ_BUDGET:-180}
jobs=${KEL_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=true
build=$(scripts/configure.sh sanitize)

mapfile -t entries < <(grep -v '^$' "$build/fuzz/targets.txt")
names=()
for e in "${entries[@]}"; do names+=("${e%%|*}"); done
[ ${#names[@]} -gt 0 ] || { echo "no fuzz targets"; exit 1; }
cmake --build "$build" -j "$jobs" --target "${names[@]/%/_fuzzer}"

# Targets run in rounds of `jobs`; the rounds share the budget, less a second a round for the
# start and the end of a fuzzer (loading its seeds, the leak check at its exit).
rounds=$(( (${#names[@]} + jobs - 1) / jobs ))
seconds=$(( budget / rounds - 1 ))
[ "$seconds" -ge 1 ] || seconds=1

out="$build/fuzz"
rm -rf "$out/crashes" "$out/logs"
mkdir -p "$out/crashes" "$out/logs" "$out/corpus"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$(pwd)/testing/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

# One target: its own working corpus (the seeds in the tree stay as they are), its crash folder.
# libFuzzer stops itself after `seconds`; the outer limit ends a target that hangs outside an
# input (where libFuzzer's own limit does not reach).
run_one() {
  local name=${1%%|*} corpus=${1#*|}
  mkdir -p "$out/corpus/$name" "$out/crashes/$name"
  if timeout -k 5 $((seconds + 60)) "$out/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$out/crashes/$name/" "$out/corpus/$name" "$corpus" \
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

echo "fuzz: ${#names[@]} targets, $jobs at a time, ${seconds} s each (budget ${budget} s)"
start=$(date +%s)
status=0
printf '%s\n' "${entries[@]}" | xargs -d '\n' -P "$jobs" -I{} bash -c 'run_one "$1"' _ {} || status=1
echo "fuzzing took $(( $(date +%s) - start )) s for ${#names[@]} targets on $jobs cores"
exit $status
