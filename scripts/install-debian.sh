#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Skips apt when
# everything is already there, so repeated `make` runs stay fast.
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libfontconfig-dev libegl-dev libgles-dev nlohmann-json3-dev libbrotli-dev
  libssl-dev libcurl4-openssl-dev libtomlplusplus-dev googletest libgtest-dev libgmock-dev
  xvfb xauth xdotool webkit2gtk-driver chromium minisign openssl
  fonts-dejavu-core
)
missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing Debian packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
