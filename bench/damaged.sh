#!/usr/bin/env bash
# Damaged recordings against the ffmpeg command line.
#
#   bash bench/damaged.sh [build folder]      (default: build-bench)
#
# Makes three clean recordings of BENCH_SECONDS (30 by default):
#   sd.mpg   720x576 interlaced MPEG-2 with MP2 in a program stream
#   hd.ts    HD_SIZE (1920x1080) interlaced MPEG-2 with AC-3 5.1 in a transport stream
#   h264.ts  HD_SIZE H.264 with AAC in a transport stream, a key picture each second
# and damages each the ways reception and recorders do (bench/damage.py):
# bit errors at rates 1e-5 to 1e-2, drop-outs of 0.5-5 s zeroed, removed or
# filled with noise, cuts, lost TS packets or PS packs, overwritten headers,
# single changed bytes, a changed AC-3 sync byte, and a `cat` of the
# recording with itself (the second part's timestamps starting again).
# KINDS (a regular expression) picks kinds of damage.
#
# Converts each with the program's encoder (the session PPC2002.WME) and
# with the ffmpeg command line at the same settings, and prints per kind of
# damage: the share converted, placeholders and faults of the set-up, the
# output's length against ffmpeg's and the clean one, the packets skipped,
# and the largest difference of sound and picture length. Then checks the
# targets: every file where ffmpeg recovers at least 90 % of the clean
# length is converted, to at least 0.95 of ffmpeg's length (or of the clean
# length where ffmpeg's output is longer) and at most 1.05 of the clean
# length; no fault of the set-up; no placeholder for a file whose video
# ffmpeg decodes.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$repo/build-bench}"
seconds="${BENCH_SECONDS:-30}"
hd_size="${HD_SIZE:-1920x1080}"
kinds="${KINDS:-.}"
export BENCH_SECONDS="$seconds"

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPEMILL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target tapemill_bench_encode >/dev/null
bench="$build/bench/tapemill_bench_encode"

work="${BENCH_WORK:-$(mktemp -d)}"
[ -n "${BENCH_WORK:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/out"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
started=$(date +%s)

make_sources() {
  echo "making the clean recordings ($seconds s each, HD $hd_size) ..."
  local tone="sine=frequency=440:sample_rate=48000:duration=$seconds"
  local fields="tinterlace=interleave_top,setfield=tff"
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=720x576:rate=50:duration=$seconds" -f lavfi -i "$tone" \
    -vf "$fields" -flags +ildct+ilme -top 1 -c:v mpeg2video -b:v 6M -maxrate 8M -bufsize 1835k \
    -c:a mp2 -b:a 224k -ac 2 -f vob "$work/sd.mpg"
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=$hd_size:rate=50:duration=$seconds" -f lavfi -i "$tone" \
    -vf "$fields" -af "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" -flags +ildct+ilme -top 1 \
    -c:v mpeg2video -b:v 15M -maxrate 20M -bufsize 9781k -c:a ac3 -b:a 448k -f mpegts "$work/hd.ts"
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=$hd_size:rate=25:duration=$seconds" -f lavfi -i "$tone" \
    -c:v libx264 -preset veryfast -crf 23 -g 25 -c:a aac -b:a 128k -f mpegts "$work/h264.ts"
}
[ -f "$work/h264.ts" ] || make_sources

# kind and its value; "clean" and "splice" are made here, the others by damage.py.
damages=(
  "clean -"
  "bits 1e-5" "bits 3e-5" "bits 1e-4" "bits 3e-4" "bits 1e-3" "bits 1e-2"
  "zero 0.3:0.5" "zero 0.5:2" "zero 0.6:5"
  "remove 0.3:0.5" "remove 0.5:2" "remove 0.6:5"
  "noise 0.4:0.5" "noise 0.6:2"
  "cut 0.5" "cut 0.9"
  "packets 0.001" "packets 0.01"
  "header 2048" "header 65536"
  "byte 0.2" "byte 0.5" "byte 0.8"
  "ac3sync 0.2" "ac3sync 0.5" "ac3sync 0.8"
  "splice -"
)

inputs=()
for source in sd.mpg hd.ts h264.ts; do
  for damage in "${damages[@]}"; do
    read -r kind value <<<"$damage"
    [[ "$kind" =~ $kinds ]] || continue
    if [ "$kind" = ac3sync ] && [ "$source" != hd.ts ]; then continue; fi
    name="$kind-${value//:/_}-$source"
    case "$kind" in
      clean) ln -f "$work/$source" "$work/in/$name" ;; # a link at the name is no recording
      splice) cat "$work/$source" "$work/$source" >"$work/in/$name" ;;
      *) python3 "$repo/bench/damage.py" "$work/$source" "$work/in/$name" "$kind" "$value" ;;
    esac
    inputs+=("$name")
  done
done

# The session and the registry store as the program has them; drive C: is
# the root folder for the bench tool, so C:\tmp\x is /tmp/x.
windows() { printf 'C:%s' "${1//\//\\\\}"; }
printf '[Windows Media\\WMSDK\\AudioEncode]\r\n85=\r\n' >"$work/Registry.ini"
length() { # file stream: the end of the stream's last packet in seconds, 0 without one
  ffprobe -v error -select_streams "$2:0" -show_entries packet=pts_time,duration_time -of csv=p=0 "$1" 2>/dev/null |
    awk -F, '$1 != "N/A" { end = $1 + ($2 == "N/A" ? 0 : $2); if (end > last) last = end } END { printf "%.2f", last }'
}
tally() { # log key
  awk -v k="$2" '$1 == k { print $2 }' "$1"
}

results="$work/results"
: >"$results"
total=${#inputs[@]}
n=0
for name in "${inputs[@]}"; do
  n=$((n + 1))
  echo "converting $n of $total: $name ..."
  input="$work/in/$name"
  ours="$work/out/ours-$name.wmv"
  theirs="$work/out/ffmpeg-$name.wmv"
  sed -e "s|InputSource=\"[^\"]*\"|InputSource=\"$(windows "$input")\"|" \
    -e "s|LocalFileName=\"[^\"]*\"|LocalFileName=\"$(windows "$ours")\"|" \
    "$repo/data/PPC2002.xml" | iconv -f UTF-8 -t UTF-16LE >"$work/out/$name.wme"
  rm -f "$ours" "$theirs"
  status=0
  timeout 1800 "$bench" "$work/out/$name.wme" "$work/Registry.ini" >"$work/out/$name.log" 2>&1 || status=$?
  case "$status" in 0) outcome=converted ;; 3) outcome=placeholder ;; *) outcome=fault ;; esac
  filter=""
  if [ "${name##*-}" != h264.ts ]; then filter="yadif,"; fi
  # The command line's output is bounded: on some damage it runs away (hours of a still picture).
  ffmpeg -v quiet -y -i "$input" -t $((3 * seconds)) -vf "${filter}scale=320:240" -c:v wmv2 -r 30000/1001 \
    -b:v 300k -g 240 -c:a libmp3lame -b:a 64k -ar 44100 -ac 2 -f asf "$theirs" >/dev/null 2>&1 || true
  ours_v=0 ours_a=0
  if [ "$outcome" = converted ]; then ours_v=$(length "$ours" v) ours_a=$(length "$ours" a); fi
  theirs_v=0
  [ -s "$theirs" ] && theirs_v=$(length "$theirs" v)
  skipped=$(tally "$work/out/$name.log" packets_skipped)
  read -r kind _ <<<"${name//-/ }"
  echo "$name ${kind} ${name##*-} $outcome $ours_v $ours_a $theirs_v ${skipped:-0}" >>"$results"
done

# Per source, the clean conversion's video length is the reference (twice it for a splice).
echo
echo "load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores);" \
  "$(($(date +%s) - started)) s for $total files of $seconds s, HD $hd_size"
awk '
  function sorted(list, r,   n, i, j, t) { # splits list into r, sorted; gives the count
    n = split(list, r, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && r[j - 1] + 0 > r[j] + 0; j--) { t = r[j]; r[j] = r[j - 1]; r[j - 1] = t }
    return n
  }
  $2 == "clean" { clean[$3] = $5 }
  { rows[NR] = $0 }
  END {
    printf "\n%-8s %5s %9s %6s %5s %22s %16s %9s %7s\n", "kind", "files", "converted", "place", "fault",
      "ours/ffmpeg min-median", "ours/clean max", "skipped", "|a-v|"
    for (i = 1; i <= NR; i++) {
      split(rows[i], f, " "); k = f[2]; src = f[3]
      ref = clean[src] * (k == "splice" ? 2 : 1) # a splice holds the recording twice
      files[k]++; outcome[k, f[4]]++
      if (f[4] == "converted" && f[7] > 0) { ratios[k] = ratios[k] " " f[5] / f[7] }
      if (f[4] == "converted" && ref > 0 && f[5] / ref > maxclean[k]) maxclean[k] = f[5] / ref
      if (f[8] > maxskip[k]) maxskip[k] = f[8]
      d = f[5] - f[6]; if (d < 0) d = -d; if (f[4] == "converted" && d > maxav[k]) maxav[k] = d
      # the targets
      if (ref > 0 && f[7] >= 0.9 * ref) {
        due++
        low = (f[7] < ref ? f[7] : ref) * 0.95
        if (f[4] == "converted" && f[5] >= low && f[5] <= 1.05 * ref) met++
        else missed = missed sprintf("  %s: %s, ours %.2f s, ffmpeg %.2f s, clean %.2f s\n", f[1], f[4], f[5], f[7], ref)
      }
      if (f[4] == "fault") faults = faults "  " f[1] "\n"
      if (f[4] == "placeholder" && f[7] > 0) placeholders = placeholders "  " f[1] "\n"
    }
    for (k in files) {
      n = sorted(ratios[k], r)
      printf "%-8s %5d %8.0f%% %6d %5d %10.3f-%-11.3f %16.3f %9d %7.2f\n", k, files[k], 100 * outcome[k, "converted"] / files[k],
        outcome[k, "placeholder"], outcome[k, "fault"], n ? r[1] : 0, n ? r[int((n + 1) / 2)] : 0, maxclean[k], maxskip[k], maxav[k]
    }
    printf "\ntargets: %d of %d files where ffmpeg recovers >= 90 %% of the clean length converted within 0.95 of ffmpeg (or clean) and 1.05 of clean\n", met, due
    if (missed != "") printf "missed:\n%s", missed
    printf "faults of the set-up: %s\n", faults == "" ? "none" : "\n" faults
    printf "placeholders for files whose video ffmpeg decodes: %s\n", placeholders == "" ? "none" : "\n" placeholders
  }' "$results"
