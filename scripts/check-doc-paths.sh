#!/usr/bin/env bash
# Checks that every path of the tree named in the docs exists: docs/ARCHITECTURE.md, the top
# README.md and every folder's README.md. A path is a word that begins with one of the tree's top
# folders and a "/" (e.g. pinpad/core/link/verifone_protocol.h); "*" in it is a pattern that must
# match something, and a stem (platform/registry) names the module of that .h and .cpp. Prints
# each missing path with its file and line and exits 1 when one is.
#   scripts/check-doc-paths.sh [--root <folder>]   the tree to check (default: this repository)
set -euo pipefail
. "$(dirname "$0")/lib/options.sh"
options_check "[--root <folder>]" 2 --root -- "$@"
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -gt 0 ]; then
  [ "$1" = --root ] && [ $# -eq 2 ] || options_refuse "--root needs a folder"
  root=$2
fi
cd "$root"
tops='platform|components|common|reports|recordengine|programs|pinpad|paymentcontrol|sigcontrol|sim|testing|scripts|docs|samples|cmake|\.ci'
docs=()
while IFS= read -r f; do docs+=("$f"); done < <(
  { [ -f docs/ARCHITECTURE.md ] && echo docs/ARCHITECTURE.md; [ -f README.md ] && echo README.md
    find . -mindepth 2 -name README.md -not -path './build*' -not -path './.git/*' | sed 's|^\./||'
  } | sort -u)
missing=0
for doc in "${docs[@]}"; do
  # Each candidate as "line:path"; trailing punctuation is not part of a path.
  while IFS=: read -r line path; do
    path="${path%%[.,;:)]}"
    path="${path%%[.,;:)]}"
    [ -n "$path" ] || continue
    if [[ "$path" == *"*"* ]]; then
      compgen -G "$path" >/dev/null && continue
    elif [ -e "$path" ] || compgen -G "$path.*" >/dev/null; then
      continue # a file, a folder, or a module named by its stem (its .h and .cpp)
    fi
    echo "$doc:$line: $path does not exist"
    missing=1
  done < <(grep -noE "(^|[^A-Za-z0-9_./-])($tops)/[A-Za-z0-9_./*-]*" "$doc" |
    sed -E "s/^([0-9]+):[^A-Za-z0-9_.]*/\1:/")
done
exit "$missing"
