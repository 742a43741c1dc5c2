#!/usr/bin/env bash
# Configures one of the project's two builds and prints its folder. A warning fails either.
#   scripts/configure.sh            build/: the compiler by default (gcc), optimised, with debug
#                                   information; the programs, the demo and the tests
#   scripts/configure.sh sanitize   build-sanitize/: clang with AddressSanitizer (leak detection
#                                   on) and UndefinedBehaviorSanitizer on everything, unoptimised,
#                                   line tables only; the tests and every fuzz target's libFuzzer
#                                   binary, which scripts/fuzz.sh runs
# KEL_LINE_TABLES=ON gives build/ line tables only for debug information (CI has no debugger).
# KEL_UNITY=ON (or OFF) turns unity builds on (or off) in the build configured; unset, the
# build keeps what it has (a new build compiles file by file). CI turns them on.
set -euo pipefail
. "$(dirname "$0")/lib/options.sh"
options_check "[sanitize]" 1 -- "$@"
cd "$(dirname "$0")/.."

unity=()
if [ -n "${KEL_UNITY:-}" ]; then
  unity=(-DKEL_UNITY="$KEL_UNITY")
fi

case "${1:-}" in
  "")
    build=build
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_WERROR=ON \
      -DKEL_LINE_TABLES="${KEL_LINE_TABLES:-OFF}" "${unity[@]}" >&2
    ;;
  sanitize)
    build=build-sanitize
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKEL_WERROR=ON \
      -DKEL_LINE_TABLES=ON -DKEL_FUZZ=ON "${unity[@]}" >&2
    ;;
  *)
    options_refuse "no build named '$1' (the other build is 'sanitize')"
    ;;
esac
echo "$build"
