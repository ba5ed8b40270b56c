#!/bin/sh
# Runs the test command when the tapemill package is installed; otherwise
# ends with status 77, which CTest counts as a skipped test.
if ! dpkg-query -W -f='${Status}' tapemill 2>/dev/null | grep -q 'install ok installed'; then
  echo "the tapemill package is not installed (build it with cpack -G DEB and install it)"
  exit 77
fi
exec "$@"
