#!/usr/bin/env bash
# Encoder speed against the ffmpeg command line.
#
#   bash bench/encoder.sh [build folder]      (default: build-bench)
#
# Makes a 60-second MPEG-2 program stream (720x480, about 6 Mbit/s, MP2
# audio), converts it 5 times with the program's encoder and the session
# PPC2002.WME, and 5 times with ffmpeg at the same settings (WMV2 320x240 at
# 29.97 fps and 300 kbit/s, MP3 64 kbit/s 44.1 kHz stereo, ASF). Prints both
# median times, their ratio (ours / ffmpeg; the aim is 0.75 or less) and the
# peak memory of our encoder.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$repo/build-bench}"
runs=5

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPEMILL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target tapemill_bench_encode >/dev/null
bench="$build/bench/tapemill_bench_encode"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "making the input ..."
ffmpeg -v error -y \
  -f lavfi -i "testsrc2=size=720x480:rate=30000/1001:duration=60" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=60" \
  -c:v mpeg2video -b:v 6M -maxrate 8M -bufsize 1835k -c:a mp2 -b:a 224k -ac 2 \
  -f vob "$work/input.mpg"

# The session and the registry store as the program has them; drive C: is
# the root folder for the bench tool, so C:\tmp\x is /tmp/x.
# (backslashes doubled for sed)
windows() { printf 'C:%s' "${1//\//\\\\}"; }
sed -e "s|InputSource=\"[^\"]*\"|InputSource=\"$(windows "$work/input.mpg")\"|" \
    -e "s|LocalFileName=\"[^\"]*\"|LocalFileName=\"$(windows "$work/ours.wmv")\"|" \
    "$repo/data/PPC2002.xml" | iconv -f UTF-8 -t UTF-16LE >"$work/session.wme"
printf '[Windows Media\\WMSDK\\AudioEncode]\r\n85=\r\n' >"$work/Registry.ini"

time_run() { # times-file command... : appends the elapsed seconds; output in $work/last.out
  local times=$1 start end
  shift
  start=$(date +%s%N)
  "$@" >"$work/last.out"
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }' >>"$times"
}
median() { sort -n "$1" | sed -n "$(( (runs + 1) / 2 ))p"; }

peak=0
for i in $(seq "$runs"); do
  echo "run $i of $runs ..."
  time_run "$work/ours.times" "$bench" "$work/session.wme" "$work/Registry.ini"
  kb=$(awk '/^peak_rss_kb/ { print $2 }' "$work/last.out")
  if (( kb > peak )); then peak=$kb; fi
  time_run "$work/ffmpeg.times" ffmpeg -v error -y -i "$work/input.mpg" \
    -c:v wmv2 -s 320x240 -r 30000/1001 -b:v 300k -g 240 \
    -c:a libmp3lame -b:a 64k -ar 44100 -ac 2 -f asf "$work/ffmpeg.wmv"
done

ours_median=$(median "$work/ours.times")
theirs_median=$(median "$work/ffmpeg.times")
printf 'ours   median %.2f s  (runs: %s)\n' "$ours_median" "$(paste -sd' ' "$work/ours.times")"
printf 'ffmpeg median %.2f s  (runs: %s)\n' "$theirs_median" "$(paste -sd' ' "$work/ffmpeg.times")"
printf 'ratio ours/ffmpeg %.2f (aim: <= 0.75)\n' "$(awk -v a="$ours_median" -v b="$theirs_median" 'BEGIN { print a / b }')"
printf 'our peak memory %d MB\n' "$(( peak / 1024 ))"
