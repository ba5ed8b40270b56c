#!/usr/bin/env bash
# Sets up what the build needs, builds the program and starts it. Arguments
# are passed on to the program (see `tapemill --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target tapemill
exec build/bin/tapemill "$@"
