#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them one after another, each for
# the given number of seconds, on one core.
#   fuzz/run.sh <seconds> [target...]
# Targets: fuzz_session_text fuzz_ini_text fuzz_catalogue (default: all).
# Inputs that break a promise or crash are kept in fuzz/findings/<target>/;
# the growing corpus and the logs stay in the build folder ($FUZZ_BUILD_DIR,
# default build-fuzz beside the sources).
set -euo pipefail

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 <seconds> [target...]" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(fuzz_session_text fuzz_ini_text fuzz_catalogue)

fuzz_dir=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$fuzz_dir")
build_dir=${FUZZ_BUILD_DIR:-$source_dir/build-fuzz}

# clang and its fuzzer runtime are needed only here, so they are installed
# here rather than with the build dependencies.
can_build_fuzzer() {
  command -v clang++ >/dev/null &&
    echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
      clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null
}
if ! can_build_fuzzer; then
  sudo_if_needed=()
  [[ $(id -u) -eq 0 ]] || sudo_if_needed=(sudo)
  "${sudo_if_needed[@]}" apt-get install -y clang libclang-rt-14-dev
fi

CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAPEMILL_BUILD_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build_dir" -j2 --target "${targets[@]}"

failed=()
for target in "${targets[@]}"; do
  corpus=$build_dir/fuzz/corpus/$target
  findings=$fuzz_dir/findings/$target
  log=$build_dir/fuzz/logs/$target.log
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  echo "== $target for ${seconds} s (log: $log)"
  # New inputs go into the first corpus folder; the seeds stay as they are.
  if ! "$build_dir/fuzz/$target" -max_total_time="$seconds" -dict="$fuzz_dir/fuzz.dict" \
      -artifact_prefix="$findings/" -print_final_stats=1 \
      "$corpus" "$fuzz_dir/corpus/$target" >"$log" 2>&1; then
    failed+=("$target")
    grep -E 'Broken promise|ERROR|SUMMARY|Test unit written' "$log" || true
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE|^stat::' "$log" || tail -n 3 "$log"
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "Findings in: ${failed[*]} (see $fuzz_dir/findings/)" >&2
  exit 1
fi
