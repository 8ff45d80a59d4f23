#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: packages already present are skipped; nothing is done when all are there.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config libsdl2-dev libgl-dev libglu1-mesa-dev
  libfreetype-dev libfontconfig-dev libespeak-ng-dev libpocketsphinx-dev libsphinxbase-dev
  qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
  # run
  libgl1-mesa-dri espeak-ng-data pocketsphinx-en-us fonts-liberation2
  # tests: headless display, window automation, fuzzing
  xvfb xauth xdotool clang libclang-rt-14-dev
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

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
