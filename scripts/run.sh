#!/usr/bin/env bash
# Sets up what the build needs, builds the program and starts it. Arguments
# are passed on to the program (see `tapemill --help`). Without a display and
# without arguments it runs the demo instead (scripts/demo.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target tapemill
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec bash scripts/demo.sh
fi
exec build/bin/tapemill "$@"
