#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need from
# Debian 12's archive. Safe to run again: packages already present are kept.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 libqt6opengl6-dev libgl-dev
  # Qt6Gui's CMake package looks for XKB (libxkbcommon) whenever it is found.
  libxkbcommon-dev
  # The status icons are SVG pictures drawn by Qt SVG (its library, libqt6svg6,
  # is all the program needs at run time).
  qt6-svg-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev libavfilter-dev
  libgtest-dev libgmock-dev libclang-rt-14-dev
  # The fuzz targets are built with clang (fuzz/run.sh, run by the tests).
  clang
  libx11-dev
  ffmpeg xvfb xauth x11-utils trayer dbus dbus-x11 python3-dbusmock
  libcap2-bin
  appstream desktop-file-utils groff-base
  # The test install_package_lintian checks the package with it.
  lintian
  xfce4-panel xfwm4 lxqt-panel openbox xdotool at-spi2-core python3-pyatspi
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
