#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev qt6-translations-l10n nlohmann-json3-dev libsimdjson-dev libicu-dev
  libx11-dev libxcb1-dev libxtst-dev libxkbcommon-dev libfontconfig-dev
  libgtest-dev libgmock-dev fonts-material-design-icons-iconfont
  xvfb xauth openbox x11-xkb-utils x11-utils xdotool copyq xterm xfce4-terminal tk8.6
  python3-gi gir1.2-gtk-3.0
  mingw-w64 clang libclang-rt-14-dev clang-tidy clang-format
  openssl python3 ccache
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root (or install them yourself) to continue." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
