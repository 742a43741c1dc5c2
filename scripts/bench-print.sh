#!/usr/bin/env bash
# The print program against `lp`, side by side in one run: the sample three-page invoice
# INV_100234 (two named copies and the PDF export) printed by Melvane, and the same ready PDFs
# (the two copies' jobs and the export, taken from a first Melvane run) sent with `lp` to the
# same queue of a private print scheduler (the export copied into place). Each round times one
# Melvane run and one lp run back to back (which goes first alternates), the scheduler's queue
# drained before every timed command, and takes their ratio: a slow moment of a shared machine
# hits both sides of a pair alike. Prints each side's median, the median of the rounds' ratios
# Melvane/lp and their range (lowest and highest round).
#
#   scripts/bench-print.sh [rounds]        (default 30; the programs must be built in build/)
#
# $KEL_BENCH_MELVANE names another print program to measure (an earlier build, say).
set -euo pipefail
. "$(dirname "$0")/lib/options.sh"
options_check "[rounds]" 1 -- "$@"
cd "$(dirname "$0")/.."
root=$(pwd)
rounds=${1:-30}
case "$rounds" in '' | *[!0-9]*) options_refuse "rounds is a number, not '$rounds'" ;; esac
[ "$rounds" -gt 0 ] || options_refuse "rounds is at least 1"
melvane_program=${KEL_BENCH_MELVANE:-build/bin/Melvane}
for program in "$melvane_program" build/bin/kel-print-sink; do
  [ -x "$program" ] || {
    echo "bench-print: $program is missing (cmake --build build --target demo)" >&2
    exit 3
  }
done

work=$(mktemp -d)
# The scheduler's filters run as another user (lp, when we are root) and must reach its folder.
chmod 755 "$work"
cleanup() {
  scripts/private-cups.sh stop "$work/cups" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

prefix="$work/prefix"
scripts/sample-prefix.sh "$prefix" >/dev/null
scripts/private-cups.sh start "$work/cups" >/dev/null
export CUPS_SERVER="$work/cups/cups.sock"
jobs=$(scripts/private-cups.sh queue "$work/cups" Invoices)
export KEL_PREFIX="$prefix"
# Nobody watches the print program: it runs as under the spooler, without a display.
unset DISPLAY WAYLAND_DISPLAY

store="$prefix/unc/KELSRV/VOXHUB/tresk2"
request=INV_100234.TXT
export_pdf="$prefix/unc/KELSRV/KELLINK/KEL2/tresk/invoice/INV_100234.PDF"

# The request waits in "temp\" as the spooler leaves it; no earlier output is in the way.
stage() {
  cp "samples/store/VOXHUB/$request" "$store/temp/$request"
  rm -f "$store/out/$request" "$export_pdf"
}
melvane() {
  "$melvane_program" "$request" || { echo "bench-print: Melvane failed" >&2; exit 1; }
}

# Waits until the scheduler has sent every job to the listener.
drain() {
  for _ in $(seq 1 400); do
    [ -z "$(lpstat -o Invoices 2>/dev/null)" ] && return 0
    sleep 0.025
  done
  echo "bench-print: the queue did not drain" >&2
  exit 1
}

now_us() { echo "${EPOCHREALTIME/./}"; }

# The ready PDFs: the jobs and the export of a first run.
stage
melvane
drain
sleep 0.2
ready="$work/ready"
mkdir -p "$ready"
mapfile -t printed < <(ls "$jobs"/job-*.pdf | sort -V)
[ "${#printed[@]}" -eq 2 ] || { echo "bench-print: expected 2 jobs, got ${#printed[@]}" >&2; exit 1; }
cp "${printed[0]}" "$ready/copy-1.pdf"
cp "${printed[1]}" "$ready/copy-2.pdf"
cp "$export_pdf" "$ready/export.pdf"

lp_side() {
  lp -d Invoices -t "INV_100234 copy 1" "$ready/copy-1.pdf" >/dev/null
  lp -d Invoices -t "INV_100234 copy 2" "$ready/copy-2.pdf" >/dev/null
  cp "$ready/export.pdf" "$export_pdf"
}

m_times=()
l_times=()
ratios=()
for i in $(seq 1 "$rounds"); do
  # Which side goes first alternates, so neither always meets a warmer or colder machine.
  for side in $([ $((i % 2)) -eq 0 ] && echo "m l" || echo "l m"); do
    stage
    drain
    start=$(now_us)
    if [ "$side" = m ]; then melvane; else lp_side; fi
    took=$(($(now_us) - start))
    if [ "$side" = m ]; then m_took=$took; else l_took=$took; fi
  done
  m_times+=("$m_took")
  l_times+=("$l_took")
  ratios+=("$(awk -v m="$m_took" -v l="$l_took" 'BEGIN { printf "%.4f", m / l }')")
done
drain

median() {
  printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'
}
m=$(median "${m_times[@]}")
l=$(median "${l_times[@]}")
r=$(median "${ratios[@]}")
low=$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)
high=$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)
awk -v m="$m" -v l="$l" -v r="$r" -v low="$low" -v high="$high" -v n="$rounds" 'BEGIN {
  printf "Melvane  median %6.1f ms  (INV_100234: 3 pages, 2 named copies, PDF export; %d rounds)\n", m / 1000, n
  printf "lp       median %6.1f ms  (the same two ready PDFs, and the export copied)\n", l / 1000
  printf "Melvane/lp      %6.2f     (median of the rounds; lowest %.2f, highest %.2f)\n", r, low, high
}'
