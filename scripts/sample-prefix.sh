#!/usr/bin/env bash
# Builds a sample prefix (the Windows machine of one workstation, in a folder) from samples/:
# the data server's shares under unc/<Server>/ (samples/store/), the default logos on C:
# (samples/c/), KelCatalog.ini in the user's temporary folder, and the empty store and PDF
# folders the programs write into. Running it again over the same prefix refreshes the samples.
#
#   scripts/sample-prefix.sh <prefix>
#   KEL_PREFIX=<prefix> build/bin/Pagoro INV_100234.TXT
set -euo pipefail
. "$(dirname "$0")/lib/options.sh"
options_check "<prefix>" 1 -- "$@"
[ $# -eq 1 ] && [ -n "$1" ] || options_refuse "the prefix folder is missing"
prefix=$1
samples=$(cd "$(dirname "$0")/../samples" && pwd)

setting() { sed -n "s/^$1=\\([^\\r]*\\)\\r\\{0,1\\}\$/\\1/p" "$samples/KelCatalog.ini" | head -n 1; }
server=$(setting Server)
directory=$(setting Directory)
share=$(setting CatalogShare)
store=${directory: -1}

mkdir -p "$prefix/unc/$server" "$prefix/drives/c"
cp -R "$samples/store/." "$prefix/unc/$server/"
cp -R "$samples/c/." "$prefix/drives/c/"

# The temporary folder as the programs find it: C:\Users\<user>\AppData\Local\Temp\, private.
user=$(id -un | tr '\\/:' '___')
case "$user" in ""|.|..) user=user ;; esac
temp="$prefix/drives/c/Users/$user/AppData/Local/Temp"
mkdir -p "$temp"
chmod 700 "$temp"
cp "$samples/KelCatalog.ini" "$temp/KelCatalog.ini"

# The store's request folders and the link root's PDF folders.
for sub in in temp out reject; do mkdir -p "$prefix/unc/$server/$share/tresk$store/$sub"; done
mkdir -p "$prefix/unc/$server/KELLINK/$directory/tresk/invoice" "$prefix/unc/$server/KELLINK/$directory/tresk/shoprec"

echo "Sample prefix ready: $prefix (server $server, store $store)"
