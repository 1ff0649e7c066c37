#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need, skipping what is
# already there. Run as root (or with sudo available).
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config
  libsqlite3-dev nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-pdf-dev libqt6pdfwidgets6 libgl-dev libgl1-mesa-dev
  poppler-utils xvfb xauth fonts-dejavu-core
  clang-14 libclang-rt-14-dev
  dpkg-dev qt6-qpa-plugins
  qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libxml2-utils
  pandoc man-db lintian appstream desktop-file-utils bash-completion python3
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
