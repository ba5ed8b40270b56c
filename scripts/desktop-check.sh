#!/usr/bin/env bash
# Runs the program in real desktop panels, each on a private Xvfb display
# with its own D-Bus session and window manager: xfce4-panel with xfwm4 (the
# icon embedded by XEmbed) and lxqt-panel with openbox (StatusNotifierItem).
# Each check clicks the icon, reads the menu, chooses Stop, opens the
# settings dialog, starts again and converts a recording with a transfer to a
# memory card, and saves pictures of the idle icon, the open menu, the
# stopped icon, the settings dialog and the red transfer icon into the folder
# given (default: pictures/). Arguments after the folder name the panels to
# run (also trayer).
# BUILD_DIR names the build folder (default: build).
set -euo pipefail
pictures="$(realpath -m "${1:-pictures}")"
shift || true
panels=("$@")
[ ${#panels[@]} -gt 0 ] || panels=(xfce4-panel lxqt-panel)
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target tapemill tapemill_screen_probe
status=0
for panel in "${panels[@]}"; do
  /usr/bin/python3 tests/desktop/desktop_check.py "$panel" --build "$build" --pictures "$pictures" || status=1
done
exit "$status"
