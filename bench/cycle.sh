#!/usr/bin/env bash
# The main cycle's own cost, in one run:
#  1. the CPU time the program's main thread spends while it converts a
#     60-second recording, as a share of the CPU time of the encoder's
#     threads (aim: below 2%);
#  2. the CPU time of one tick over 10,000 and 50,000 movie files that are
#     all converted, in the process, against one plain read of that folder,
#     with the reads and the calls on single files an idle tick makes, the
#     memory over 1,000 (200) ticks (aim: at most 2 ms, no call, memory
#     steady), and the check a conversion makes every 100 ms for a new
#     recording;
#  3. the program's CPU while it watches 0, 10,000 and 50,000 converted
#     recordings (each .mpg with its .wmv), per 2-second tick and as a share
#     of a core (aim: at most 0.1% and 2 ms at 50,000, no more than at 0
#     files plus 0.05%), over IDLE_SECONDS (default 30) each;
#  4. the delay from a recorder's close of its file to "Converting" (aim:
#     the settle time of 5 s plus at most one tick).
# As root, 3 and 4 run twice: the program as root (read leases on the files
# it owns) and as the account nobody (no lease on root's files: the folder
# watch).
#
#   bash bench/cycle.sh [build folder]      (default: build-bench)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$repo/build-bench}"
idle_seconds="${IDLE_SECONDS:-30}"

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPEMILL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target tapemill tapemill_bench_cycle >/dev/null

work="$(mktemp -d /var/tmp/tapemill-cycle.XXXXXX)"
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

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
ffmpeg -v error -y -i "$work/input.mpg" -t 2 -c copy -f vob "$work/short.mpg"

ticks() { # pid tid: user+system clock ticks of one thread, or of the process without a tid
  local stat="/proc/$1/stat"; [ -n "${2:-}" ] && stat="/proc/$1/task/$2/stat"
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$stat"
}
cpu_ns() { # pid: nanoseconds on a CPU, all threads
  cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%d\n", s }'
}
# start_program [account]: the program headless, as root or the account.
start_program() {
  : >"$work/out.txt"
  if [ -n "${1:-}" ]; then
    TAPEMILL_HOME="$home" setpriv --reuid="$1" --regid="$(id -g "$1")" --clear-groups \
      "$build/bin/tapemill" --headless >"$work/out.txt" 2>&1 &
  else
    TAPEMILL_HOME="$home" "$build/bin/tapemill" --headless >"$work/out.txt" 2>&1 &
  fi
  pid=$!
}
stop_program() { kill -TERM "$pid"; wait "$pid" || true; }
statuses() { grep -c "$1" "$work/out.txt" || true; }

start_program
until grep -q "already converted" "$work/out.txt"; do sleep 0.1; done
main_before=$(ticks "$pid" "$pid"); all_before=$(ticks "$pid")
mv "$work/input.mpg" "$work/Rec/input.mpg"
until grep -q "Converting" "$work/out.txt"; do sleep 0.1; done
until [ "$(statuses "already converted")" -ge 2 ] && [ -s "$work/Rec/input.wmv" ]; do sleep 0.1; done
main_after=$(ticks "$pid" "$pid"); all_after=$(ticks "$pid")
stop_program
main=$((main_after - main_before)); encoder=$((all_after - all_before - main))
awk -v m="$main" -v e="$encoder" -v hz="$(getconf CLK_TCK)" 'BEGIN {
  printf "main thread %.2f s, encoder threads %.2f s of CPU: share %.2f%% (aim: below 2%%)\n", m / hz, e / hz, 100 * m / e }'

for files in 10000 50000; do
  mkdir -p "$work/ticks"
  "$build/bench/tapemill_bench_cycle" "$work/ticks" "$files" $((10000000 / files))
  rm -rf "$work/ticks"
done

# fill_folder count: that many converted recordings and nothing else.
fill_folder() {
  rm -rf "$work/Rec"
  mkdir -p "$work/Rec"
  if [ "$1" -gt 0 ]; then
    (cd "$work/Rec" && seq -f "movie%06g.mpg" "$1" | xargs touch && seq -f "movie%06g.wmv" "$1" | xargs touch)
  fi
  chmod -R a+rwX "$work/Rec"
}

# idle count [account]: the CPU of the program watching the folder, after
# its first ticks have taken every file's verdict.
idle() {
  fill_folder "$1"
  start_program "${2:-}"
  until grep -q "already converted" "$work/out.txt"; do sleep 0.1; done
  sleep 6 # a status is printed when it changes: three ticks more
  local before start after end
  before=$(cpu_ns "$pid"); start=$(date +%s.%N)
  sleep "$idle_seconds"
  after=$(cpu_ns "$pid"); end=$(date +%s.%N)
  stop_program
  awk -v n="$1" -v ns="$((after - before))" -v s="$start" -v e="$end" -v who="${2:-root}" 'BEGIN {
    printf "idle with %6d converted recordings (as %s): %.3f%% of a core, %.2f ms of CPU per tick\n",
      n, who, 100 * ns / 1e9 / (e - s), ns / 1e6 / ((e - s) / 2) }'
}

# close_to_converting [account]: a recorder writes a recording in three
# chunks with its file held open, then closes it; the seconds from the
# close to the status "Converting", three times over 10,000 converted
# recordings.
close_to_converting() {
  fill_folder 10000
  start_program "${1:-}"
  until grep -q "already converted" "$work/out.txt"; do sleep 0.1; done
  for run in 1 2 3; do
    local recording="$work/Rec/live$run.mpg" before idle closed converted
    before=$(statuses "Converting")
    idle=$(statuses "already converted")
    sh -c 'exec 3>"$1"; part=$(( $(stat -c %s "$2") / 3 + 1 ))
           for i in 0 1 2; do dd if="$2" bs=$part skip=$i count=1 >&3 2>/dev/null; sleep 1; done
           exec 3>&-; date +%s.%N >"$3"' recorder "$recording" "$work/short.mpg" "$work/closed"
    closed=$(cat "$work/closed")
    until [ "$(statuses "Converting")" -gt "$before" ]; do sleep 0.02; done
    converted=$(date +%s.%N)
    awk -v c="$closed" -v v="$converted" -v who="${1:-root}" 'BEGIN {
      printf "close to \"Converting\" (as %s): %.2f s (aim: at most 7 s, the settle time and a tick)\n", who, v - c }'
    until [ -s "${recording%.mpg}.wmv" ] && [ "$(statuses "already converted")" -gt "$idle" ]; do sleep 0.1; done
  done
  stop_program
}

accounts=("")
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  chmod -R a+rwX "$home"
  accounts+=(nobody)
fi
for account in "${accounts[@]}"; do
  for count in 0 10000 50000; do
    idle "$count" "$account"
  done
  close_to_converting "$account"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
