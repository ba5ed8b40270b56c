#!/bin/sh
# Checks the Debian package that the test command built into the folder given
# as the only argument: lintian must find neither errors nor warnings (what
# the package knowingly does is overridden in cmake/debian/lintian-overrides).
# Without a package there the test is skipped (status 77, as CTest counts it).
set -eu
for deb in "$1"/tapemill_*.deb; do
  if [ ! -e "$deb" ]; then
    echo "no package in $1 (cpack -G DEB -B $1 builds one)"
    exit 77
  fi
  lintian --fail-on error,warning "$deb"
done
