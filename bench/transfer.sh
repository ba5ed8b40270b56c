#!/usr/bin/env bash
# Copy speed of the transfer against cp, on the disk that holds the folder.
#
#   bash bench/transfer.sh [folder] [megabytes] [build folder]
#     (defaults: a new folder under /var/tmp, 1024, build-bench)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:-$(mktemp -d /var/tmp/tapemill-bench.XXXXXX)}"
megabytes="${2:-1024}"
build="${3:-$repo/build-bench}"

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPEMILL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target tapemill_bench_transfer >/dev/null
"$build/bench/tapemill_bench_transfer" "$work" "$megabytes" 3
[ -n "${1:-}" ] || rm -rf "$work"
