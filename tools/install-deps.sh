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
  # tests: compiler cache, headless display, window automation, the instrumented build and
  # fuzzing (clang 14), the formatting check, a locale with a decimal comma
  ccache xvfb xauth xdotool clang lld libclang-rt-14-dev clang-format locales
  # the spoken voice order of the whole-game test
  espeak-ng
  # benchmarks only
  libboost-graph-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The settings reader is tested under a locale whose decimal mark is a comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the locale de_DE.UTF-8"
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
