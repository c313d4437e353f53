#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. A no-op when all are present.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache make
  qt6-base-dev libqt6opengl6-dev qt6-svg-dev
  libsqlite3-dev libasound2-dev libplist-dev libspdlog-dev nlohmann-json3-dev libconcurrentqueue-dev libminizip-dev
  libgtest-dev libgmock-dev libbenchmark-dev openssl
  xvfb xauth libxcb1-dev libx11-dev libxtst-dev openbox libgl1-mesa-dri libegl-mesa0 libgl-dev mesa-utils fonts-dejavu-core
  zip python3 clang libclang-rt-14-dev
  desktop-file-utils appstream dpkg-dev binutils file unzip
  qt6-webengine-dev qt6-webchannel-dev qt6-multimedia-dev libpipewire-0.3-dev
  pipewire wireplumber dbus-daemon dbus gstreamer1.0-plugins-base gstreamer1.0-pipewire gstreamer1.0-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
