#!/usr/bin/env bash
# Sets everything up, builds, and runs every test; a warning fails the build.
#   scripts/test.sh              first the format check (scripts/check-format.sh), then the
#                                normal build in build/ and its tests
#   scripts/test.sh --sanitize   the clang build in build-sanitize/ and its tests, with
#                                AddressSanitizer (leak detection on, testing/lsan.supp) and
#                                UndefinedBehaviorSanitizer; it also builds the fuzzers that
#                                scripts/fuzz.sh runs
# See scripts/configure.sh for the two builds.
set -euo pipefail
. "$(dirname "$0")/lib/options.sh"
options_check "[--sanitize]" 0 --sanitize -- "$@"
cd "$(dirname "$0")/.."

scripts/setup.sh

mode=
if [ "${1:-}" = "--sanitize" ]; then
  mode=sanitize
  # Leaks are reported; testing/lsan.supp lists the outside libraries' own, each with its reason.
  export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
  export LSAN_OPTIONS="suppressions=$(pwd)/testing/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  scripts/check-format.sh
fi

# ccache hits across clones of the repository in other folders (CI builds a fresh clone).
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=true
# Qt wants a private runtime folder for the programs the tests start.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="/tmp/kel-runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
jobs=$(nproc)
build=$(scripts/configure.sh $mode)
start=$SECONDS
cmake --build "$build" -j "$jobs"
echo "test.sh: building $build took $((SECONDS - start)) s"
# More tests than cores at once where they mostly wait: the normal build's tests wait on
# simulated pads, servers and limits (on two cores they kept one busy). The sanitizer build's
# tests keep the cores busy themselves; more of them at once crowded the waits that have limits.
if [ "$mode" = sanitize ]; then
  test_jobs=$jobs
else
  test_jobs=$((jobs + 4))
fi
start=$SECONDS
ctest --test-dir "$build" -j "$test_jobs" --output-on-failure --timeout 600
echo "test.sh: the tests of $build took $((SECONDS - start)) s"
