#!/usr/bin/env bash
# Installs every build and test dependency that is missing, with apt-get.
# Quick when everything is there already: it only asks dpkg what is installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build g++ clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev libreadline-dev libcli11-dev zlib1g-dev
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev libcups2-dev
  fonts-liberation fonts-dejavu-core
  poppler-utils
  # End-to-end tests on X: the server, keys and clicks, xprop, screenshots
  # (import), and a window manager.
  xvfb xdotool x11-utils imagemagick openbox
  python3 python3-dbf python3-dbfread libdbd-xbase-perl
  # The quil shell and terminal output tested as a person meets them.
  less tmux
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# A fresh machine has no package lists yet; fetch them once when an install
# cannot find what it needs.
if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
