#!/usr/bin/env bash
# The main cycle's own cost, in one run:
#  1. the CPU time the program's main thread spends while it converts a
#     60-second recording, as a share of the CPU time of the encoder's
#     threads (aim: below 2%);
#  2. the CPU time of one tick over 10,000 movie files that are all
#     converted, against one plain read of that folder, and the memory over
#     1,000 ticks (aim: at most 20 ms and twice the read, memory steady);
#  3. the program's CPU use while it watches 100 converted files
#     (aim: at most 0.1% of a core).
#
#   bash bench/cycle.sh [build folder]      (default: build-bench)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$repo/build-bench}"

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPEMILL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target tapemill tapemill_bench_cycle >/dev/null

work="$(mktemp -d /var/tmp/tapemill-cycle.XXXXXX)"
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# A program folder whose drive C: is the work folder.
home="$work/home"
mkdir -p "$home/dosdevices" "$work/Rec"
ln -s "$work" "$home/dosdevices/c:"
cp "$build/bin/PPC2002.WME" "$build/bin/PPC2002SMALL.WME" "$build/bin/Registry.ini" "$home/"
printf '[Do Not Edit]\r\n0=C:\\Rec\r\n1=0\r\n3=C:\\home\\PPC2002.WME\r\n4=0\r\n6=0\r\n7=0\r\n' >"$home/Tapemill.ini"
printf '[Windows Media\\WMSDK\\AudioEncode]\r\n85=\r\n' >"$home/Registry.ini"
ffmpeg -v error -y \
  -f lavfi -i "testsrc2=size=720x480:rate=30000/1001:duration=60" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=60" \
  -c:v mpeg2video -b:v 6M -maxrate 8M -bufsize 1835k -c:a mp2 -b:a 224k -ac 2 \
  -f vob "$work/input.mpg"

ticks() { # pid tid: user+system clock ticks of one thread, or of the process without a tid
  local stat="/proc/$1/stat"; [ -n "${2:-}" ] && stat="/proc/$1/task/$2/stat"
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$stat"
}

TAPEMILL_HOME="$home" "$build/bin/tapemill" --headless >"$work/out.txt" 2>&1 &
pid=$!
until grep -q "already converted" "$work/out.txt"; do sleep 0.1; done
main_before=$(ticks "$pid" "$pid"); all_before=$(ticks "$pid")
mv "$work/input.mpg" "$work/Rec/input.mpg"
until grep -q "Converting" "$work/out.txt"; do sleep 0.1; done
until [ "$(grep -c "already converted" "$work/out.txt")" -ge 2 ] && [ -s "$work/Rec/input.wmv" ]; do sleep 0.1; done
main_after=$(ticks "$pid" "$pid"); all_after=$(ticks "$pid")
kill -TERM "$pid"; wait "$pid" || true
main=$((main_after - main_before)); encoder=$((all_after - all_before - main))
awk -v m="$main" -v e="$encoder" -v hz="$(getconf CLK_TCK)" 'BEGIN {
  printf "main thread %.2f s, encoder threads %.2f s of CPU: share %.2f%% (aim: below 2%%)\n", m / hz, e / hz, 100 * m / e }'

mkdir -p "$work/ticks"
"$build/bench/tapemill_bench_cycle" "$work/ticks" 10000 1000

# Idle: the program with 100 converted files, measured over 60 s.
rm -f "$work/Rec/"*
for i in $(seq 100); do : >"$work/Rec/movie$i.mpg"; : >"$work/Rec/movie$i.wmv"; done
: >"$work/out.txt"
TAPEMILL_HOME="$home" "$build/bin/tapemill" --headless >"$work/out.txt" 2>&1 &
pid=$!
until grep -q "already converted" "$work/out.txt"; do sleep 0.1; done
sleep 2
before=$(ticks "$pid"); start=$(date +%s.%N)
sleep 60
after=$(ticks "$pid"); end=$(date +%s.%N)
kill -TERM "$pid"; wait "$pid" || true
awk -v t="$((after - before))" -v s="$start" -v e="$end" -v hz="$(getconf CLK_TCK)" 'BEGIN {
  printf "idle with 100 converted files: %.3f%% of a core over %.0f s (aim: at most 0.1%%)\n", 100 * t / hz / (e - s), e - s }'
