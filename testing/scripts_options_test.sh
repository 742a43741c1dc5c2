#!/usr/bin/env bash
# Every script of the project answers --help with its usage and 0, and refuses an unknown option
# or too many arguments with 2, before any work: the commands a script works with (the build,
# the package tools, file changes) are stand-ins here that note each call, and none may be made.
#   testing/scripts_options_test.sh     (ctest scripts_options)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/bin"
for command in cmake ctest ninja apt-get sudo dpkg-query locale-gen mkdir cp rm ln mv git \
  clang-format-14 cupsd lpadmin lpstat tee xargs find mktemp setsid flock nproc timeout; do
  printf '#!/bin/sh\necho "$0 $*" >>"%s/calls"\nexit 97\n' "$work" >"$work/bin/$command"
  chmod +x "$work/bin/$command"
done
export PATH="$work/bin:$PATH"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# One run from a folder outside the project: its exit code, output and errors.
run() {
  : >"$work/calls"
  (cd "$work" && bash "$root/$script" "$@" >"$work/out" 2>"$work/err")
  status=$?
  if [ -s "$work/calls" ]; then
    fail "$script $*: worked before answering: $(tr '\n' ';' <"$work/calls")"
  fi
}

scripts=()
while IFS= read -r script; do scripts+=("$script"); done < <(
  cd "$root" && { ls scripts/*.sh; [ -f .ci/run ] && echo .ci/run; })
[ ${#scripts[@]} -gt 0 ] || fail "no scripts found in $root"

for script in "${scripts[@]}"; do
  for help in --help -h; do
    run "$help"
    [ "$status" -eq 0 ] || fail "$script $help: exit $status: $(cat "$work/err")"
    head -n 1 "$work/out" | grep -q "^usage: $script\b" ||
      fail "$script $help: no usage line: $(head -n 1 "$work/out")"
    [ "$(wc -l <"$work/out")" -gt 1 ] || fail "$script $help: says nothing past its usage line"
    [ ! -s "$work/err" ] || fail "$script $help: wrote errors: $(cat "$work/err")"
  done
  for bad in --bogus -x; do
    run "$bad"
    [ "$status" -eq 2 ] || fail "$script $bad: exit $status, not 2"
    grep -qF "$script: unknown option '$bad'" "$work/err" ||
      fail "$script $bad: the option is not named: $(cat "$work/err")"
    grep -q "^usage: $script" "$work/err" || fail "$script $bad: no usage line on its errors"
    [ ! -s "$work/out" ] || fail "$script $bad: wrote output: $(cat "$work/out")"
  done
  run one two three four five
  [ "$status" -eq 2 ] || fail "$script with five arguments: exit $status, not 2"
done

echo "$failures failure(s) in ${#scripts[@]} scripts"
[ "$failures" -eq 0 ]
