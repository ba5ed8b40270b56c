#!/usr/bin/env bash
# The program at work without a display: prepares a demo program folder in
# build/demo (settings watching its Rec folder, the shipped small session),
# records a few seconds of sample video into Rec, runs the program on the
# console until the recording is converted, and says where the WMV file is.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
demo="$repo/build/demo"
program="$repo/build/bin/tapemill"

rm -rf "$demo"
mkdir -p "$demo/Tapemill/dosdevices" "$demo/Rec"
ln -s "$demo" "$demo/Tapemill/dosdevices/c:" # drive C: is the demo folder
cp "$repo/build/bin/PPC2002SMALL.WME" "$repo/build/bin/Registry.ini" "$demo/Tapemill/"
printf '[Do Not Edit]\r\n0=C:\\Rec\r\n1=0\r\n3=C:\\Tapemill\\PPC2002SMALL.WME\r\n4=0\r\n6=0\r\n7=0\r\n' \
  >"$demo/Tapemill/Tapemill.ini"

echo "Recording 5 seconds of sample video into $demo/Rec/sample.mpg ..."
ffmpeg -v error -y -f lavfi -i "testsrc2=size=720x480:rate=30000/1001:duration=5" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=5" \
  -c:v mpeg2video -b:v 6M -c:a mp2 -f vob "$demo/Rec/sample.mpg"

echo "Starting Tapemill on the console (program folder $demo/Tapemill):"
TAPEMILL_HOME="$demo/Tapemill" "$program" --headless >"$demo/statuses.txt" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
tail -f "$demo/statuses.txt" --pid="$pid" &
for _ in $(seq 1200); do # up to two minutes
  if [ -s "$demo/Rec/sample.wmv" ] && grep -q "already converted" <(sed -n '/Converting/,$p' "$demo/statuses.txt"); then
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" || true
if [ ! -s "$demo/Rec/sample.wmv" ]; then
  echo "The sample was not converted; see $demo/statuses.txt" >&2
  exit 1
fi
echo
echo "Converted: $demo/Rec/sample.wmv"
ffprobe -v error -show_entries stream=codec_name,width,height,sample_rate:format=duration -of compact=p=0 \
  "$demo/Rec/sample.wmv" || true
