#!/usr/bin/env bash
# Builds the screenshot tool and saves pictures of the settings dialog and the
# start-time dialog into the folder given as the only argument, on a private
# Xvfb display. BUILD_DIR names the build folder (default: build).
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 <output folder>" >&2
  exit 2
fi
out="$(mkdir -p "$1" && cd "$1" && pwd)"
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target tapemill_screenshots

# Xvfb picks a free display and writes its number to the pipe.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
read -r -t 30 -u "$fd" display
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$build/tools/screenshots/tapemill_screenshots" "$out"
