#!/usr/bin/env bash
# Encoder speed, memory, quality and sync against the ffmpeg command line.
#
#   bash bench/encoder.sh [build folder]      (default: build-bench)
#
# Makes broadcast-like recordings with detail and motion (a zoom and pan
# over a fractal with film grain, BENCH_SECONDS long, 30 by default):
#   sd576i.mpg   720x576 interlaced MPEG-2 with MP2 in a program stream,
#                GAPPED_SECONDS long (300 by default): a white flash and a
#                beep every 10 s, and nine 0.13 s gaps in the sound's
#                timestamps, as after reception drop-outs
#   hd1080i.ts   1920x1080 interlaced MPEG-2 with AC-3 5.1 in a transport stream
#   hevc1080.mkv 1920x1080 HEVC with AAC
#   h264-4k.mp4  3840x2160 H.264 with AAC
#   sd480i.mpg   a 480i MPEG-2 woven from the fields of a 59.94p test pattern
# Converts each with the program's encoder and the session PPC2002.WME, with
# ffmpeg at the same settings (yadif for the interlaced ones) and decodes it
# alone, in ROUNDS (3 by default) interleaved rounds. Prints per input the
# medians (min-max) of the paired ratios of elapsed and CPU time, the peak
# memory of both encoders, the video bit rates (target 300 kbit/s), PSNR
# and SSIM Y/U/V against the source at 320x240 with ffmpeg's target
# corrected until its actual bit rate is within 3 % of ours, the audio and
# video durations and, for the flashes and beeps, the largest A/V offset.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$repo/build-bench}"
rounds="${ROUNDS:-3}"
seconds="${BENCH_SECONDS:-30}"
gapped_seconds="${GAPPED_SECONDS:-300}"

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPEMILL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target tapemill_bench_encode >/dev/null
bench="$build/bench/tapemill_bench_encode"

work="${BENCH_WORK:-$(mktemp -d)}"
[ -n "${BENCH_WORK:-}" ] || trap 'rm -rf "$work"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# The pictures: a zoom and pan over a fractal still, with grain; $1x$2 at $3
# pictures per second.
motion() {
  echo "loop=loop=-1:size=1,format=yuv420p,zoompan=z='1.6+0.4*sin(2*PI*on/400)':x='iw/2-iw/zoom/2+iw/10*sin(on/90)':y='ih/2-ih/zoom/2+ih/10*cos(on/110)':d=1:s=$1x$2:fps=$3,noise=alls=6:allf=t"
}
# Interlaced from 50p: each picture woven from two, top field first; and
# the reference the pictures are measured against: the 50p pictures at the
# instants of the top fields, at the output's size and rate.
interlace="tinterlace=interleave_top,setfield=tff"
reference="select='not(mod(n\,2))',fps=30000/1001,scale=320:240:flags=bicubic"
reference_codec=(-c:v ffv1 -an)

make_inputs() {
  echo "making the inputs ($seconds s each, sd576i.mpg $gapped_seconds s) ..."
  ffmpeg -v error -y -f lavfi -i "mandelbrot=size=2880x1620:start_scale=1.5:end_pts=1" -frames:v 1 "$work/still.png"
  ffmpeg -v error -y -f lavfi -i "mandelbrot=size=5760x3240:start_scale=1.5:end_pts=1" -frames:v 1 "$work/still4k.png"

  # A flash of two 50p pictures (one interlaced picture) and a 40 ms beep at
  # 5 s past every ten; the sound loses 0.13 s of timestamps every 30 s from 28 s.
  local event="between(mod(t\,10)\,5\,5.039)"
  ffmpeg -v error -y -i "$work/still.png" \
    -f lavfi -i "aevalsrc='if($event\,0.5*sin(2*PI*1000*t)\,0)|if($event\,0.5*sin(2*PI*1000*t)\,0)':c=stereo:s=48000:d=$gapped_seconds" \
    -filter_complex "[0:v]$(motion 720 576 50),drawbox=c=white:t=fill:enable='$event',trim=duration=$gapped_seconds,split[v][r];
      [v]$interlace[sd];[r]$reference[ref];[1:a]aselect='not(gte(t\,28)*lt(mod(t-28\,30)\,0.13)*lt(t\,270))'[a]" \
    -map "[sd]" -map "[a]" -flags +ildct+ilme -top 1 -c:v mpeg2video -b:v 6M -maxrate 8M -bufsize 1835k \
    -c:a mp2 -b:a 224k -f vob "$work/sd576i.mpg" \
    -map "[ref]" "${reference_codec[@]}" "$work/sd576i.mpg.ref.nut"

  ffmpeg -v error -y -i "$work/still.png" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
    -filter_complex "[0:v]$(motion 1920 1080 50),trim=duration=$seconds,split[v][r];[v]$interlace[hd];[r]$reference[ref];
      [1:a]pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0[a]" \
    -map "[hd]" -map "[a]" -flags +ildct+ilme -top 1 -c:v mpeg2video -b:v 15M -maxrate 20M -bufsize 9781k \
    -c:a ac3 -b:a 448k -f mpegts "$work/hd1080i.ts" \
    -map "[ref]" "${reference_codec[@]}" "$work/hd1080i.ts.ref.nut"

  local tone=(-f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds")
  ffmpeg -v error -y -i "$work/still.png" "${tone[@]}" -vf "$(motion 1920 1080 30000/1001)" -t "$seconds" \
    -c:v libx265 -preset ultrafast -crf 24 -x265-params log-level=error -c:a aac -b:a 128k "$work/hevc1080.mkv"
  ffmpeg -v error -y -i "$work/still4k.png" "${tone[@]}" -vf "$(motion 3840 2160 30000/1001)" -t "$seconds" \
    -c:v libx264 -preset veryfast -crf 22 -c:a aac -b:a 128k "$work/h264-4k.mp4"
  for input in hevc1080.mkv h264-4k.mp4; do
    ffmpeg -v error -y -i "$work/$input" -vf "fps=30000/1001,scale=320:240:flags=bicubic" \
      "${reference_codec[@]}" "$work/$input.ref.nut"
  done

  ffmpeg -v error -y -f lavfi -i "testsrc2=size=720x480:rate=60000/1001:duration=$seconds" "${tone[@]}" \
    -filter_complex "[0:v]split[v][r];[v]tinterlace=interleave_top,setfield=tff[sd];
      [r]select='not(mod(n\,2))',scale=320:240:flags=bicubic[ref]" \
    -map "[sd]" -map 1:a -flags +ildct+ilme -top 1 -c:v mpeg2video -b:v 6M -maxrate 8M -bufsize 1835k \
    -c:a mp2 -b:a 224k -f vob "$work/sd480i.mpg" \
    -map "[ref]" "${reference_codec[@]}" "$work/sd480i.mpg.ref.nut"
}
[ -f "$work/sd480i.mpg.ref.nut" ] || make_inputs

inputs=(sd576i.mpg hd1080i.ts hevc1080.mkv h264-4k.mp4 sd480i.mpg)
interlaced=" sd576i.mpg hd1080i.ts sd480i.mpg "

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

measured() { # command...: runs it; prints its elapsed and CPU seconds and peak memory in kB
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null
  awk '{ printf "%.3f %.3f %d\n", $1, $2 + $3, $4 }' "$work/time"
}
encode_args() { # input output kbit/s: sets "encode" to ffmpeg's arguments for the session's settings
  local filter=""
  if [[ "$interlaced" == *" $1 "* ]]; then filter="yadif,"; fi
  encode=(-v error -y -i "$work/$1" -vf "${filter}scale=320:240" -c:v wmv2 -r 30000/1001 -b:v "$3k" -g 240
    -c:a libmp3lame -b:a 64k -ar 44100 -ac 2 -f asf "$2")
}

for input in "${inputs[@]}"; do rm -f "$work/$input".{ours,ffmpeg,decode}; done
for round in $(seq "$rounds"); do
  for input in "${inputs[@]}"; do
    echo "round $round of $rounds: $input ..."
    rm -f "$work/ours-$input.wmv" # the encoder leaves a file of that name alone
    measured "$bench" "$work/$input.wme" "$work/Registry.ini" >>"$work/$input.ours"
    encode_args "$input" "$work/ffmpeg-$input.wmv" 300
    measured ffmpeg "${encode[@]}" >>"$work/$input.ffmpeg"
    measured ffmpeg -v error -i "$work/$input" -f null - >>"$work/$input.decode"
  done
done

spread() { # file column: median (min-max) of the column's numbers
  cut -d' ' -f"$2" "$1" | sort -n |
    awk '{ v[NR] = $1 } END { printf "%.2f (%.2f-%.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
ratios() { # input reference column: the per-round ratios ours / reference, with their spread
  paste -d' ' "$work/$1.ours" "$work/$1.$2" | awk -v c="$3" '{ printf "%.4f\n", $c / $(c + 3) }' >"$work/ratios"
  spread "$work/ratios" 1
}
video_kbits() { # output: the video stream's bit rate over its pictures at 29.97 fps
  ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 "$1" |
    awk '{ bytes += $1; n++ } END { printf "%.1f", bytes * 8 / (n * 1001 / 30000) / 1000 }'
}
compare() { # input output shift [seconds]: "Y/U/V PSNR, Y/U/V SSIM" of the output against the reference,
  # the output's pictures from number shift on (a negative shift skips the reference's first ones
  # instead); only the first seconds when given
  local limit=() skip_output=0 skip_reference=0
  if [ -n "${4:-}" ]; then limit=(-t "$4"); fi
  if (($3 > 0)); then skip_output=$3; else skip_reference=$((-$3)); fi
  # Numbered pictures in one time base: rounded times would pair neighbours.
  ffmpeg -hide_banner -nostats "${limit[@]}" -i "$2" "${limit[@]}" -i "$work/$1.ref.nut" -lavfi \
    "[1:v]trim=start_frame=$skip_reference,settb=1/30,setpts=N,split[r1][r2];
     [0:v]trim=start_frame=$skip_output,settb=1/30,setpts=N,split[o1][o2];[o1][r1]psnr;[o2][r2]ssim" -f null - 2>&1 |
    awk '/PSNR/ { for (i = 1; i <= NF; i++) if ($i ~ /^[yuv]:/) p = p (p ? "/" : "") sprintf("%.2f", substr($i, 3)) }
         /SSIM/ { for (i = 1; i <= NF; i++) if ($i ~ /^[YUV]:/) s = s (s ? "/" : "") sprintf("%.3f", substr($i, 3)) }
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
# ffmpeg's encoder overshoots its target: its target is corrected until its
# actual video bit rate is within 3 % of ours, so that both are measured at
# the same rate.
matched_ffmpeg() { # input: makes $work/matched-<input>.wmv
  local ours target=300 actual
  ours=$(video_kbits "$work/ours-$1.wmv")
  for _ in 1 2 3 4; do
    encode_args "$1" "$work/matched-$1.wmv" "$target"
    ffmpeg "${encode[@]}"
    actual=$(video_kbits "$work/matched-$1.wmv")
    awk -v a="$actual" -v o="$ours" 'BEGIN { exit !(a < o * 1.03 && a > o * 0.97) }' && return
    target=$(awk -v t="$target" -v a="$actual" -v o="$ours" 'BEGIN { printf "%d", t * o / a }')
  done
}
durations() { # output: "audio A s, video V s" from the end of each stream's last packet
  local stream
  for stream in a v; do
    ffprobe -v error -select_streams "$stream:0" -show_entries packet=pts_time,duration_time -of csv=p=0 "$1" |
      awk -F, -v s="$stream" '$1 != "N/A" { end = $1 + ($2 == "N/A" ? 0 : $2); if (end > last) last = end }
        END { printf "%s %.2f s", s == "a" ? "audio" : ", video", last }'
  done
}
av_offsets() { # output: the A/V offset at the first event and the largest, from flashes and beeps
  local flashes beeps
  flashes=$(ffprobe -v error -f lavfi -i "movie='$1',signalstats" \
    -show_entries frame=pts_time:frame_tags=lavfi.signalstats.YAVG -of csv=p=0 |
    awk -F, '$2 > 200 && !lit { print $1 } { lit = ($2 > 200) }')
  beeps=$(ffmpeg -hide_banner -nostats -i "$1" -map 0:a -af silencedetect=noise=-30dB:d=1 -f null - 2>&1 |
    awk '/silence_end/ { print $5 }')
  awk -v beeps="$beeps" 'BEGIN { n = split(beeps, b, "\n") }
    { best = 1e9; for (i = 1; i <= n; i++) if ((b[i] - $1) ^ 2 < best ^ 2) best = b[i] - $1
      if (NR == 1) first = best; if (best ^ 2 > worst ^ 2) worst = best; events++ }
    END { printf "%d events: first %+.0f ms, largest %+.0f ms", events, first * 1000, worst * 1000 }' <<<"$flashes"
}

echo
echo "load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
echo "times: median (min-max) of $rounds paired rounds; ratios are ours / reference per round"
for input in "${inputs[@]}"; do
  matched_ffmpeg "$input"
  echo
  echo "$input"
  printf '  elapsed: ours %s s, ffmpeg %s s, decode only %s s\n' \
    "$(spread "$work/$input.ours" 1)" "$(spread "$work/$input.ffmpeg" 1)" "$(spread "$work/$input.decode" 1)"
  printf '  elapsed: ours / ffmpeg %s, / decode only %s\n' "$(ratios "$input" ffmpeg 1)" "$(ratios "$input" decode 1)"
  printf '  CPU:     ours / ffmpeg %s, / decode only %s\n' "$(ratios "$input" ffmpeg 2)" "$(ratios "$input" decode 2)"
  printf '  peak memory MB: ours %s, ffmpeg %s; ours / ffmpeg %s\n' "$(spread "$work/$input.ours" 3 | awk '{ printf "%d", $1 / 1024 }')" \
    "$(spread "$work/$input.ffmpeg" 3 | awk '{ printf "%d", $1 / 1024 }')" "$(ratios "$input" ffmpeg 3)"
  printf '  video kbit/s: ours %s, ffmpeg %s (at its corrected target: %s)\n' "$(video_kbits "$work/ours-$input.wmv")" \
    "$(video_kbits "$work/ffmpeg-$input.wmv")" "$(video_kbits "$work/matched-$input.wmv")"
  printf '  PSNR Y/U/V dB, SSIM Y/U/V at equal rate: ours %s; ffmpeg %s\n' "$(quality "$input" "$work/ours-$input.wmv")" \
    "$(quality "$input" "$work/matched-$input.wmv")"
  printf '  durations: ours %s; ffmpeg %s\n' "$(durations "$work/ours-$input.wmv")" "$(durations "$work/ffmpeg-$input.wmv")"
  if [ "$input" = sd576i.mpg ]; then
    printf '  A/V offset at the flashes and beeps: ours %s; ffmpeg %s\n' "$(av_offsets "$work/ours-$input.wmv")" \
      "$(av_offsets "$work/ffmpeg-$input.wmv")"
  fi
done
