#!/usr/bin/env bash
# Installs what Orvane needs on Debian 12 (as root, or through sudo).
#   scripts/install-deps.sh          what building and running the program and its demo need
#   scripts/install-deps.sh --tests  that, and what the tests, fuzzing and checks add
set -euo pipefail
packages=(
  # Building the program, its relay and the stand-in service.
  build-essential cmake pkg-config
  libcurl4-openssl-dev qt6-base-dev libcpp-httplib-dev
  # Running it: links handed to the desktop, a face with Arial's metrics, and Xvfb for
  # machines without a desktop session; dbus-run-session (in dbus-daemon) gives the demo a
  # session bus of its own where there is none.
  xdg-utils fonts-dejavu-core fonts-liberation2 xvfb xauth dbus-daemon
  # Looking into an MP3 file's tag after the demo's batch (the README's command).
  python3 python3-mutagen
)
case "${1:-}" in
  --tests)
    packages+=(
      git libgtest-dev libgmock-dev
      clang libclang-rt-14-dev clang-format
      libglib2.0-bin
      # A FUSE file system without renameat2's flags, mounted by the tests as root.
      bindfs fuse3
    )
    ;;
  "") ;;
  *)
    echo "usage: $0 [--tests]" >&2
    exit 2
    ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
