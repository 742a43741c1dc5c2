#!/usr/bin/env bash
# Links the built programs into the prefix's "C:\KEL\" folder, so the Windows command lines the
# programs start one another with ("C:\KEL\Melvane.exe INV_1.TXT") find them, registers the
# built libraries (libKeystrel.so, libVeltrix32.so, libQuorra.so, and libKelOPOS.so, the
# OPOS-style controls the Ingenico pads are driven through) in the prefix's registry with the
# platform's regsvr32, so programs there can create their classes, and writes the machine's
# .NET Framework 4 key, which the payment control looks for before it starts its local server.
#   scripts/install-prefix.sh <build-dir> [prefix]
# The prefix defaults to $KEL_PREFIX, else ~/.local/share/brightmoor. Programs and libraries not
# built yet are left out; running it again replaces the earlier links and registrations.
set -euo pipefail
. "$(dirname "$0")/lib/options.sh"
options_check "<build-dir> [prefix]" 2 -- "$@"

PROGRAMS=(Pagoro Melvane Tresk Dorrin Palvo Stilloe Scrivo)
LIBRARIES=(libKeystrel.so libVeltrix32.so libQuorra.so libKelOPOS.so)
[ $# -ge 1 ] || options_refuse "the build folder is missing"
if [ ! -d "$1/bin" ]; then
  echo "$0: no programs in $1/bin (build first)" >&2
  exit 1
fi
bin=$(cd "$1/bin" && pwd)
prefix=${2:-${KEL_PREFIX:-$HOME/.local/share/brightmoor}}
mkdir -p "$prefix/drives/c"
drive=$(cd "$prefix/drives/c" && pwd)

# Windows looks names up without regard to case: reuse a "kel" folder that is already there.
kel=$(find "$drive" -mindepth 1 -maxdepth 1 -type d -iname kel -print -quit)
if [ -z "$kel" ]; then
  kel="$drive/KEL"
  mkdir -p "$kel"
fi

linked=0
for program in "${PROGRAMS[@]}"; do
  [ -f "$bin/$program" ] && [ -x "$bin/$program" ] || continue
  # An earlier link under another letter case would make the name ambiguous.
  find "$kel" -mindepth 1 -maxdepth 1 -type l -iname "$program" ! -name "$program" -delete
  ln -sfn "$bin/$program" "$kel/$program"
  echo "C:\\KEL\\$program -> $bin/$program"
  linked=$((linked + 1))
  if find "$kel" -mindepth 1 -maxdepth 1 -iname "$program.exe" | grep -q .; then
    echo "$0: warning: $program.exe in $kel is started in place of $program" >&2
  fi
done
echo "$linked program(s) linked into $kel"

# The libraries are registered where they were built: the registry names their host paths.
registered=0
for library in "${LIBRARIES[@]}"; do
  [ -f "$bin/$library" ] || continue
  if [ ! -x "$bin/regsvr32" ]; then
    echo "$0: $library is not registered: build regsvr32 first" >&2
    continue
  fi
  KEL_PREFIX="$prefix" "$bin/regsvr32" /s "$bin/$library" || {
    echo "$0: $library could not be registered in $prefix" >&2
    exit 1
  }
  echo "registered $bin/$library"
  registered=$((registered + 1))
done
echo "$registered librar$([ $registered -eq 1 ] && echo y || echo ies) registered in $prefix"

# The .NET Framework 4 key as a Windows machine that has the runtime (4.8) has it. The payment
# control will not start its local server without it; the server programs of this system need
# no runtime. Written once, into the machine hive (REGEDIT4 text), under the hive's own lock and
# by a whole new file renamed over the old, as every registry write is: a hive or lock that is a
# symbolic link is refused, and the hive keeps its mode (a new one is the owner's alone).
hive="$prefix/system.reg"
for file in "$hive" "$hive.lock"; do
  if [ -L "$file" ]; then
    echo "$0: $file is a symbolic link; the machine hive is not written through it" >&2
    exit 1
  fi
done
ndp='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\NET Framework Setup\NDP\v4'
(
  flock 9
  if ! grep -qiF "[$ndp\Full]" "$hive" 2>/dev/null; then
    new=$(mktemp "$hive.XXXXXX")
    if [ -s "$hive" ]; then cat "$hive" >"$new"; else printf 'REGEDIT4\r\n' >"$new"; fi
    for edition in Client Full; do
      printf '\r\n[%s\\%s]\r\n' "$ndp" "$edition"
      printf '"Install"=dword:00000001\r\n"Release"=dword:00080ea8\r\n'
      printf '"Servicing"=dword:00000000\r\n"TargetVersion"="4.0.0"\r\n'
      printf '"Version"="4.8.09032"\r\n'
    done >>"$new"
    if [ -f "$hive" ]; then chmod --reference="$hive" "$new"; else chmod 600 "$new"; fi
    mv -f "$new" "$hive"
    echo "HKLM\\SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4 written into $hive"
  fi
) 9>"$hive.lock"
