#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Tilebloom needs.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config ccache git
    clang libclang-rt-14-dev          # sanitizer build and libFuzzer
    clang-format
    # libraries
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    qt6-svg-dev libqt6svg6             # SVG icon themes
    libsqlite3-dev sqlite3
    libplist-dev
    libsimdjson-dev                   # reads the layout file
    libevdev-dev
    libx11-dev libxcb1-dev libxi-dev libxrandr-dev libxdamage-dev libxfixes-dev libxtst-dev
    libglib2.0-dev                    # GIO launches applications
    libgtest-dev libgmock-dev libbenchmark-dev
    # running and checking the GUI without a display
    xvfb xauth xdotool imagemagick x11-utils x11-xserver-utils fonts-dejavu-core openbox
    hicolor-icon-theme adwaita-icon-theme fonts-noto-color-emoji
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "error: installing packages needs root (or sudo)" >&2; exit 1; }
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
