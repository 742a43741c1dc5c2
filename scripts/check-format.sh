#!/usr/bin/env bash
# Checks that every C and C++ file of the tree (tracked, or new and not ignored) is formatted as
# the root .clang-format says, by clang-format 14 (Debian 12's). Lists the files that differ and
# fails; with --fix it formats them in place instead.
set -euo pipefail
. "$(dirname "$0")/lib/options.sh"
options_check "[--fix]" 0 --fix -- "$@"
cd "$(dirname "$0")/.."

format=clang-format-14
if ! command -v "$format" >/dev/null; then
  echo "format: $format is missing (scripts/setup.sh installs it)" >&2
  exit 2
fi
fix=0
[ "${1:-}" = "--fix" ] && fix=1

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list() { git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c'; }
else
  list() { find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0; }
fi

# The files that differ from their formatted selves, one a line, from clang-format's own
# report; anything else it says (a file it cannot read) is passed on and fails the check.
check() {
  local files=() report
  for f; do [ -f "$f" ] && files+=("$f"); done
  [ ${#files[@]} -gt 0 ] || return 0
  if report=$("$format" --style=file --dry-run -Werror "${files[@]}" 2>&1); then return 0; fi
  local differ
  differ=$(grep -oP '^.*?(?=:[0-9]+:[0-9]+: error: code should be clang-formatted)' <<<"$report" |
    sort -u)
  if [ -z "$differ" ]; then
    echo "$report" >&2
    return 255
  fi
  sed 's|^\./||' <<<"$differ"
}
export -f check
export format
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! list | xargs -0 -r -n 50 -P "$(nproc)" bash -c 'check "$@"' _ >"$report"; then
  echo "format: $format could not check every file" >&2
  exit 2
fi
mapfile -t differ < <(sort -u "$report")

if [ ${#differ[@]} -eq 0 ]; then
  echo "format: every file follows .clang-format"
  exit 0
fi
if [ $fix -eq 1 ]; then
  "$format" -i --style=file "${differ[@]}"
  printf 'format: formatted %s\n' "${differ[@]}"
  exit 0
fi
echo "format: ${#differ[@]} file(s) differ from .clang-format ($format):" >&2
printf '  %s\n' "${differ[@]}" >&2
echo "format: scripts/check-format.sh --fix formats them" >&2
exit 1
