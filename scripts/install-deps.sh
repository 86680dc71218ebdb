#!/usr/bin/env bash
# Installs what building, running and testing Orvane needs (Debian 12, as root).
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  libcurl4-openssl-dev qt6-base-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev clang-format
  python3 python3-mutagen
  xvfb xauth xdg-utils fonts-dejavu-core
  libglib2.0-bin
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
