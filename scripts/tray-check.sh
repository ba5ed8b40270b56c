#!/usr/bin/env bash
# Shows the main window's tray icon with a status in a real XEmbed tray host
# (trayer) on a private Xvfb display, saves a picture of the screen and says
# whether the status icon is on it. Arguments: the picture's file (default
# tray-check.png) and the status icon id (default 102). BUILD_DIR names the
# build folder (default: build). With TAPEMILL_HOME naming a prepared program
# folder (valid settings, dosdevices/), the program itself is started instead
# of the demo, and the icon id is the one its first status shows (101).
set -euo pipefail
picture="$(realpath -m "${1:-tray-check.png}")"
icon="${2:-102}"
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target tapemill_tray_demo tapemill

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the pipe.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 640x480x24 -nolisten tcp &
pids+=($!)
read -r -t 30 -u "$fd" display
export DISPLAY=":$display"
# No session bus: the icon docks in the XEmbed tray, not through D-Bus.
export DBUS_SESSION_BUS_ADDRESS="disabled:"

trayer --edge top --align right --widthtype request --height 24 --transparent false --tint 0x808080 &
trayer_pid=$!
pids+=("$trayer_pid")
# The icon docks only once the tray host's panel is up.
for _ in $(seq 1 300); do
  if ! kill -0 "$trayer_pid" 2>/dev/null; then
    echo "trayer did not start on $DISPLAY" >&2
    exit 1
  fi
  if xwininfo -root -tree 2>/dev/null | grep -qi '"panel"\|trayer'; then break; fi
  sleep 0.1
done

demo=("$build/tests/gui/tapemill_tray_demo" --status-icon "$icon" --grab "$picture")
if [ -n "${TAPEMILL_HOME:-}" ]; then
  QT_QPA_PLATFORM=xcb "$build/bin/tapemill" &
  pids+=($!)
  panel="$(xwininfo -root -tree | grep '"panel"' | awk '{print $1}' | head -n 1)"
  for _ in $(seq 1 300); do
    if xwininfo -tree -id "$panel" 2>/dev/null | grep -q '"tapemill"'; then break; fi
    sleep 0.1
  done
  demo+=(--screen-only)
fi
QT_QPA_PLATFORM=xcb "${demo[@]}"
echo "picture: $picture"
