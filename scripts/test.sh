#!/usr/bin/env bash
# Sets everything up, builds, and runs every test; a warning fails the build.
#   scripts/test.sh              the format check (scripts/check-format.sh), then the normal
#                                build in build/
#   scripts/test.sh --sanitize   an AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/,
#                                leak detection on
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
[ "${1:-}" = "--sanitize" ] || scripts/check-format.sh

build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DKEL_SANITIZE=ON -DKEL_WERROR=ON)
  # Leaks are reported; testing/lsan.supp lists the outside libraries' own, each with its reason.
  export ASAN_OPTIONS=abort_on_error=1
  export LSAN_OPTIONS="suppressions=$(pwd)/testing/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

# ccache hits across clones of the repository in other folders (CI builds a fresh clone).
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=true
# Qt wants a private runtime folder for the programs the tests start.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="/tmp/kel-runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600
