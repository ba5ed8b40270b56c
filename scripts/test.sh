#!/usr/bin/env bash
# Sets up what the build needs, builds every target, builds the Debian
# package and installs it (for the tests of the installed program, named
# installed_*), runs every test, and builds the fuzz targets with clang and
# runs each on its seeds for a few seconds, so that code only g++ accepts, or
# a finding, fails at once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build -j"$(nproc)"
rm -rf build/package
cpack --config build/CPackConfig.cmake -G DEB -B build/package
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
# --reinstall: a package of the same version is replaced by this build's.
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall ./build/package/tapemill_*.deb
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash fuzz/run.sh 5
