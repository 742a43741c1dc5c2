#!/usr/bin/env bash
# The main job on the bundled samples: sets everything up, builds, makes a sample workstation
# prefix with its store folder, starts a private print scheduler whose queues store each job as
# a PDF file, drops the sample requests into the store's "in\" folder and runs the spooler Tresk
# (which hands each request to the print program Melvane) until every request is filed.
#   scripts/demo.sh [demo-folder]      (default build/demo)
set -euo pipefail
. "$(dirname "$0")/lib/options.sh"
options_check "[demo-folder]" 1 -- "$@"
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/setup.sh
# Configured as scripts/test.sh configures it, with the same compiler-cache settings, so either
# reuses every object the other built.
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=true
echo "demo: configuring and building the programs and the print listener (first build: some minutes)"
if ! scripts/configure.sh >/dev/null 2>build/demo-configure.log; then
  cat build/demo-configure.log >&2
  echo "demo: configuring the build failed" >&2
  exit 1
fi
# The build's output goes to build/demo-build.log; a terminal sees its progress on one line.
# Read line by line in the shell, so each line is shown as it comes (awk would hold its input
# back in blocks).
progress() {
  local line width count total tenth last=-1
  if [ -t 1 ]; then
    width=$(tput cols 2>/dev/null || echo 80)
    while IFS= read -r line; do
      [[ $line =~ ^\[[0-9]+/[0-9]+\] ]] || continue
      line="demo: building $line"
      printf '\r\033[K%s' "${line:0:width-1}"
    done
    printf '\r\033[K'
  else
    # A log: a line at each tenth of the build.
    while IFS= read -r line; do
      [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
      count=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
      tenth=$((count * 10 / total))
      [ "$tenth" -ne "$last" ] || continue
      echo "demo: building [$count/$total]"
      last=$tenth
    done
  fi
}
if ! cmake --build build -j "$(nproc)" --target demo 2>&1 | tee build/demo-build.log | progress; then
  tail -n 30 build/demo-build.log >&2
  echo "demo: the build failed (see build/demo-build.log)" >&2
  exit 1
fi
echo "demo: the programs are built"
# Qt wants a private runtime folder for the programs.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="/tmp/kel-runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

demo=${1:-build/demo}
mkdir -p "$demo"
demo=$(cd "$demo" && pwd)
[ -d "$demo/cups" ] && scripts/private-cups.sh stop "$demo/cups" >/dev/null 2>&1 || true
rm -rf "$demo/prefix" "$demo/cups"
prefix="$demo/prefix"
scripts/sample-prefix.sh "$prefix"
scripts/install-prefix.sh build "$prefix" >/dev/null

# The print queues named in the sample KELPRINTERS.
scripts/private-cups.sh start "$demo/cups" >/dev/null
export CUPS_SERVER="$demo/cups/cups.sock"
trap 'scripts/private-cups.sh stop "$demo/cups" >/dev/null 2>&1 || true' EXIT
for queue in $(cut -d'|' -f2-5 samples/store/KELLINK/KEL2/KELPRINTERS | tr '|' '\n' | tr -d '\r' | sort -u); do
  scripts/private-cups.sh queue "$demo/cups" "$queue" >/dev/null
done

store="$prefix/unc/KELSRV/VOXHUB/tresk2"
# Every sample request goes into "in\" (the viewer's samples wait in "temp\" too: move them).
rm -f "$store"/temp/*
for request in samples/store/VOXHUB/*.TXT samples/store/VOXHUB/tresk2/temp/*.TXT; do cp "$request" "$store/in/"; done
total=$(ls "$store/in" | wc -l)
echo "Spooling $total sample requests through Tresk and Melvane..."

# One line per request as it is filed: "out\", or "reject\" with its reason once that is there
# (at the end, without it when none came).
declare -A shown=()
report_filed() {
  local final=${1:-} f name log
  for f in "$store"/out/* "$store"/reject/*; do
    [ -e "$f" ] || continue
    name=${f##*/}
    case "$f" in "$store"/reject/*.log) continue ;; esac
    [ -z "${shown[$f]:-}" ] || continue
    if [ "${f%/*}" = "$store/reject" ]; then
      log=${name%.[tT][xX][tT]}
      [ "$log" != "$name" ] || log=$name
      log="$store/reject/$log.log"
      if [ -f "$log" ]; then
        echo "  $name -> reject\\  ($(head -n 1 "$log" | tr -d '\r'))"
      elif [ -n "$final" ]; then
        echo "  $name -> reject\\"
      else
        continue
      fi
    else
      echo "  $name -> out\\"
    fi
    shown[$f]=1
  done
}

KEL_PREFIX="$prefix" QT_QPA_PLATFORM=offscreen build/bin/Tresk >"$demo/tresk.log" 2>&1 &
tresk=$!
deadline=$((SECONDS + 300))
while [ -n "$(find "$store/in" "$store/temp" -type f -print -quit)" ]; do
  report_filed
  if ! kill -0 "$tresk" 2>/dev/null; then
    echo "Tresk ended early; see $demo/tresk.log" >&2
    exit 1
  fi
  if [ $SECONDS -gt $deadline ]; then
    echo "Requests still waiting after 300 s; see $demo/tresk.log" >&2
    kill "$tresk"
    exit 1
  fi
  sleep 0.2
done
kill "$tresk" 2>/dev/null || true
wait "$tresk" 2>/dev/null || true
report_filed final
sleep 1  # let the last job reach its queue

filed=$(ls "$store/out" | wc -l)
rejected=$(ls "$store/reject" | grep -vc '\.log$' || true)
echo
echo "Filed $filed of $total requests in out\\, rejected $rejected."
echo "Printed jobs (one PDF per job):   $demo/cups/jobs/<queue>/"
find "$demo/cups/jobs" -type f -name "*.pdf" | sort | sed 's/^/    /'
echo "PDF exports:                      $prefix/unc/KELSRV/KELLINK/KEL2/tresk/"
find "$prefix/unc/KELSRV/KELLINK/KEL2/tresk" -type f | sort | sed 's/^/    /'
echo "Filed requests (out\\):            $store/out/"
echo "Rejected requests (reject\\):      $store/reject/"
ls "$store/reject" | sed 's/^/    /'
[ "$filed" -eq "$total" ]
