#!/usr/bin/env bash
# Encoder speed and quality against the ffmpeg command line.
#
#   bash bench/encoder.sh [build folder]      (default: build-bench)
#
# Makes four recordings (BENCH_SECONDS long, 60 by default): 720x480 MPEG-2
# with MP2 audio in a program stream, 1920x1080 H.264 with AAC in an MPEG
# transport stream, 1280x720 H.264 with AAC in MP4 (each a slow pan over a
# detailed picture with grain), and a 480i MPEG-2 clip woven from the fields
# of a 59.94p test pattern. Converts each with the program's encoder and the
# session PPC2002.WME, with ffmpeg at the same settings (default threads and
# -threads 1; for 480i with yadif) and decodes it alone, in ROUNDS (3 by
# default) interleaved rounds. Prints per input the medians of the paired
# ratios of elapsed and of CPU time (user + system) with their spread
# (min-max), the PSNR and SSIM of both outputs
# against the source scaled bicubic to 320x240 (480i: the pattern at the
# instants of its top fields; pictures paired as the first seconds fit best), the video bit rates (target 300 kbit/s), our
# peak memory and the machine's load.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$repo/build-bench}"
rounds="${ROUNDS:-3}"
seconds="${BENCH_SECONDS:-60}"

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPEMILL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target tapemill_bench_encode >/dev/null
bench="$build/bench/tapemill_bench_encode"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

echo "making the inputs ($seconds s each) ..."
ffmpeg -v error -y -f lavfi -i "mandelbrot=size=2880x1620:start_scale=1.5:end_pts=1" -frames:v 1 "$work/still.png"
pan() { # width height: a slow pan over the still with grain
  echo "loop=loop=-1:size=1,scale=$(($1 * 3 / 2)):-2,crop=$1:$2:x='(iw-ow)/2*(1+sin(t/5))':y='(ih-oh)/2*(1+sin(t/7))',noise=alls=5:allf=t,format=yuv420p"
}
tone="sine=frequency=440:sample_rate=48000:duration=$seconds"
make_pan() { # width height output codec-options...
  local width=$1 height=$2 output=$3
  shift 3
  ffmpeg -v error -y -loop 1 -framerate 30000/1001 -i "$work/still.png" -f lavfi -i "$tone" \
    -vf "$(pan "$width" "$height")" -t "$seconds" "$@" "$work/$output"
}
make_pan 720 480 sd.mpg -c:v mpeg2video -b:v 6M -maxrate 8M -bufsize 1835k -c:a mp2 -b:a 224k -ac 2 -f vob
make_pan 1920 1080 hd1080.ts -c:v libx264 -preset veryfast -b:v 8M -maxrate 10M -bufsize 10M \
  -c:a aac -b:a 128k -f mpegts
make_pan 1280 720 hd720.mp4 -c:v libx264 -preset veryfast -crf 21 -c:a aac -b:a 128k
fields="testsrc2=size=720x480:rate=60000/1001:duration=$seconds"
ffmpeg -v error -y -f lavfi -i "$fields" -f lavfi -i "$tone" \
  -vf "tinterlace=interleave_top,setfield=tff" -flags +ildct+ilme -top 1 \
  -c:v mpeg2video -b:v 6M -maxrate 8M -bufsize 1835k -c:a mp2 -b:a 224k -ac 2 -f vob "$work/sd480i.mpg"

inputs=(sd.mpg hd1080.ts hd720.mp4 sd480i.mpg)
# What ffmpeg does to the pictures before scaling them, per input.
declare -A filters=([sd480i.mpg]="yadif,")

# The session and the registry store as the program has them; drive C: is
# the root folder for the bench tool, so C:\tmp\x is /tmp/x.
# (backslashes doubled for sed)
windows() { printf 'C:%s' "${1//\//\\\\}"; }
for input in "${inputs[@]}"; do
  sed -e "s|InputSource=\"[^\"]*\"|InputSource=\"$(windows "$work/$input")\"|" \
      -e "s|LocalFileName=\"[^\"]*\"|LocalFileName=\"$(windows "$work/ours-$input.wmv")\"|" \
      "$repo/data/PPC2002.xml" | iconv -f UTF-8 -t UTF-16LE >"$work/$input.wme"
done
printf '[Windows Media\\WMSDK\\AudioEncode]\r\n85=\r\n' >"$work/Registry.ini"

seconds_of() { # command... : runs it, prints the elapsed and the CPU seconds; its output goes to $work/last.out
  local TIMEFORMAT='%R %U %S'
  { time "$@" >"$work/last.out" 2>&3; } 3>&2 2>&1 | awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }'
}
ffmpeg_encode() { # input output threads: the session's settings on the command line
  ffmpeg -v error -y -threads "$3" -i "$work/$1" -threads "$3" \
    -vf "${filters[$1]:-}scale=320:240" -c:v wmv2 -r 30000/1001 -b:v 300k -g 240 \
    -c:a libmp3lame -b:a 64k -ar 44100 -ac 2 -f asf "$2"
}

peak=0
for round in $(seq "$rounds"); do
  for input in "${inputs[@]}"; do
    echo "round $round of $rounds: $input ..."
    rm -f "$work/ours-$input.wmv" # the encoder leaves a file of that name alone
    seconds_of "$bench" "$work/$input.wme" "$work/Registry.ini" >>"$work/$input.ours"
    kb=$(awk '/^peak_rss_kb/ { print $2 }' "$work/last.out")
    if ((kb > peak)); then peak=$kb; fi
    seconds_of ffmpeg_encode "$input" "$work/ffmpeg-$input.wmv" 0 >>"$work/$input.ffmpeg"
    seconds_of ffmpeg_encode "$input" "$work/ffmpeg1-$input.wmv" 1 >>"$work/$input.ffmpeg1"
    seconds_of ffmpeg -v error -i "$work/$input" -f null - >>"$work/$input.decode"
  done
done

spread() { # file column: median (min-max) of the column's numbers
  cut -d' ' -f"$2" "$1" | sort -n |
    awk '{ v[NR] = $1 } END { printf "%.2f (%.2f-%.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
ratios() { # input reference column: the per-round ratios ours / reference, with their spread
  paste -d' ' "$work/$1.ours" "$work/$1.$2" | awk -v c="$3" '{ printf "%.4f\n", $c / $(c + 2) }' >"$work/ratios"
  spread "$work/ratios" 1
}
compare() { # input output shift [seconds]: "Y/U/V PSNR, Y SSIM" of the output against the reference,
  # the output's pictures from number shift on (a negative shift skips the reference's first ones
  # instead); only the first seconds when given
  local reference=(-i "$work/$1") select="" limit=() skip_output=0 skip_reference=0
  if [ "$1" = sd480i.mpg ]; then
    reference=(-f lavfi -i "$fields")
    select="select='not(mod(n\,2))',"
  fi
  if [ -n "${4:-}" ]; then limit=(-t "$4"); fi
  if (($3 > 0)); then skip_output=$3; else skip_reference=$((-$3)); fi
  # Numbered pictures in one time base: rounded times would pair neighbours.
  ffmpeg -hide_banner -nostats "${limit[@]}" -i "$2" "${limit[@]}" "${reference[@]}" -lavfi \
    "[1:v]${select}trim=start_frame=$skip_reference,scale=320:240:flags=bicubic,settb=1/30,setpts=N,split[r1][r2];
     [0:v]trim=start_frame=$skip_output,settb=1/30,setpts=N,split[o1][o2];[o1][r1]psnr;[o2][r2]ssim" -f null - 2>&1 |
    awk '/PSNR/ { for (i = 1; i <= NF; i++) if ($i ~ /^[yuv]:/) p = p (p ? "/" : "") sprintf("%.2f", substr($i, 3)) }
         /SSIM/ { for (i = 1; i <= NF; i++) if ($i ~ /^Y:/) s = sprintf("%.3f", substr($i, 3)) }
         END { printf "%s, %s", p, s }'
}
quality() { # input output: the comparison at the pairing of pictures that fits best
  # An encoder that starts the video later than the audio may repeat its first picture (ffmpeg
  # does) or start at the next picture time (ours does); counting from the first picture would
  # then pair each picture with its neighbour. The first seconds tell which pairing fits.
  local shift best=-1 best_luma=0 luma
  for shift in -1 0 1; do
    luma=$(compare "$1" "$2" "$shift" 3 | cut -d/ -f1)
    if awk -v a="$luma" -v b="$best_luma" 'BEGIN { exit !(a > b) }'; then best=$shift best_luma=$luma; fi
  done
  compare "$1" "$2" "$best"
  if ((best != 0)); then printf ' (pictures paired with an offset of %d)' "$best"; fi
}
video_kbits() { # output: the video stream's bit rate over its pictures at 29.97 fps
  ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 "$1" |
    awk '{ bytes += $1; n++ } END { printf "%.1f", bytes * 8 / (n * 1001 / 30000) / 1000 }'
}

echo
echo "load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
echo "times: median (min-max) of $rounds paired rounds; ratios are ours / reference per round"
for input in "${inputs[@]}"; do
  echo
  echo "$input"
  printf '  elapsed: ours %s s, ffmpeg %s s, ffmpeg -threads 1 %s s, decode only %s s\n' \
    "$(spread "$work/$input.ours" 1)" "$(spread "$work/$input.ffmpeg" 1)" \
    "$(spread "$work/$input.ffmpeg1" 1)" "$(spread "$work/$input.decode" 1)"
  for column in 1 2; do
    printf '  %s ours / ffmpeg %s, / ffmpeg -threads 1 %s, / decode only %s\n' \
      "$([ $column = 1 ] && echo "elapsed:" || echo "CPU:    ")" "$(ratios "$input" ffmpeg $column)" \
      "$(ratios "$input" ffmpeg1 $column)" "$(ratios "$input" decode $column)"
  done
  printf '  PSNR Y/U/V dB, SSIM Y: ours %s; ffmpeg%s %s\n' "$(quality "$input" "$work/ours-$input.wmv")" \
    "${filters[$input]:+ with ${filters[$input]%,}}" "$(quality "$input" "$work/ffmpeg-$input.wmv")"
  printf '  video kbit/s: ours %s, ffmpeg %s\n' "$(video_kbits "$work/ours-$input.wmv")" \
    "$(video_kbits "$work/ffmpeg-$input.wmv")"
done
printf '\nour peak memory %d MB\n' "$((peak / 1024))"
