#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the demo and the tools need.
# Safe to run again: only what is missing is installed, and nothing installed is upgraded.
# It prints one line per step; apt's own output goes to build/setup.log.
set -euo pipefail
. "$(dirname "$0")/lib/options.sh"
options_check "" 0 -- "$@"
cd "$(dirname "$0")/.."
mkdir -p build
log=$(pwd)/build/setup.log

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6opengl6-dev
  libgl-dev libxkbcommon-dev
  libpugixml-dev libssl-dev libzint-dev libcups2-dev libfontconfig-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-liberation2 poppler-utils locales zbar-tools xdg-utils
  cups cups-client cups-bsd
  xvfb xclip libxcb1-dev x11-apps netpbm
  libsqlite3-dev
  clang libclang-rt-14-dev lld clang-format-14
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

step() {
  local what=$1
  shift
  echo "setup: $what"
  if ! "$@" >>"$log" 2>&1; then
    echo "setup: failed: $what (see $log)" >&2
    exit 1
  fi
}

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  step "updating the package lists" $SUDO apt-get update
  step "installing ${#missing[@]} missing packages: ${missing[*]}" \
    $SUDO apt-get install -y --no-install-recommends --no-upgrade "${missing[@]}"
else
  echo "setup: every package is installed"
fi

# A locale with a decimal comma, so tests show that amounts keep "." whatever the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  step "enabling the de_DE.UTF-8 locale" $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  step "generating locales" $SUDO locale-gen
fi
