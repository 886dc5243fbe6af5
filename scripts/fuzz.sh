#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan+UBSan) and runs each one.
#
#   scripts/fuzz.sh [--build-dir DIR] [--jobs N] [--short | --seconds N] [TARGET...]
#
# --jobs N    compile jobs for the build (default: every core)
# --short     a few thousand inputs a target, at most 10 s each (the ctest run)
# --seconds N N seconds a target, one target after another (default
#             FUZZ_SECONDS, else 120: `make fuzz` takes 12 minutes, and the
#             first build of DIR a few more)
# TARGET      message promotion layout particle store picture (default: all)
#
# Inputs that find something new are kept in DIR/corpus/TARGET; a crash or a
# broken rule leaves its input in DIR/crashes/ and fails the run. Reproduce one
# with: DIR/bin/fuzz_TARGET DIR/crashes/TARGET-crash-...
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-fuzz"
mode=long
seconds=${FUZZ_SECONDS:-120}
jobs=$(nproc)
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$2; shift 2 ;;
    --short) mode=short; shift ;;
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -eq 0 ] && targets=(message promotion layout particle store picture)

if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "fuzz: configuring $build"
  cmake --preset fuzz -S "$here" -B "$build" >/dev/null
fi
build_targets=(make_store_seeds)
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
echo "fuzz: building ${#targets[@]} targets in $build with $jobs jobs (log: $build/fuzz-build.log)"
cmake --build "$build" --target "${build_targets[@]}" -j "$jobs" >"$build/fuzz-build.log" 2>&1 ||
  { tail -40 "$build/fuzz-build.log"; echo "fuzz: build failed (log: $build/fuzz-build.log)"; exit 1; }

# Seeds: the shipped assets, the cases the tests use, the inputs that once
# found a fault, and stores the store writes.
seeds_for() {
  case "$1" in
    message|promotion) echo "$here/fuzz/seeds/$1" ;;
    layout) echo "$here/fuzz/seeds/layout $here/assets/scenes" ;;
    particle) echo "$here/fuzz/seeds/particle $here/assets/particles $here/assets/Adloading" ;;
    store) echo "$here/fuzz/seeds/store $build/fuzz-seeds/store" ;;
    picture) echo "$here/fuzz/seeds/picture" ;;
  esac
}
"$build/bin/make_store_seeds" "$build/fuzz-seeds/store" >/dev/null

if [ "$mode" = short ]; then
  limits=(-runs=3000 -max_total_time=10)
else
  limits=(-max_total_time="$seconds")
fi

export CLINIC_ASSET_DIR="$build/assets"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$build/crashes"
# Runs one target; its log is DIR/fuzz-TARGET.log, its verdict DIR/fuzz-TARGET.status.
run_one() {
  local t=$1 corpus="$build/corpus/$1" log="$build/fuzz-$1.log" dict=()
  mkdir -p "$corpus"
  [ -f "$here/fuzz/dicts/$t.dict" ] && dict=(-dict="$here/fuzz/dicts/$t.dict")
  # shellcheck disable=SC2046
  if "$build/bin/fuzz_$t" "${limits[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" "${dict[@]}" \
       "$corpus" $(seeds_for "$t") >"$log" 2>&1; then
    echo ok >"$build/fuzz-$t.status"
  else
    echo fault >"$build/fuzz-$t.status"
  fi
}
failed=()
# The verdict line of one target that has run.
report_one() {
  local t=$1 log="$build/fuzz-$1.log"
  if [ "$(cat "$build/fuzz-$t.status")" = ok ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "fuzz $t: ${runs:-?} inputs, no fault"
  else
    echo "fuzz $t: FAULT (log: $log)"
    grep -E 'ERROR|rule broken|runtime error|Test unit written|SUMMARY' "$log" | head -20 || true
    failed+=("$t")
  fi
}
# Short runs go side by side; long ones one after another, each with every
# core's share, each said as it starts and ends.
if [ "$mode" = short ]; then
  echo "fuzz: ${#targets[@]} short runs side by side"
  for t in "${targets[@]}"; do run_one "$t" & done
  wait
  for t in "${targets[@]}"; do report_one "$t"; done
else
  n=0
  for t in "${targets[@]}"; do
    n=$((n + 1))
    echo "fuzz $t ($n of ${#targets[@]}): running for $seconds s"
    run_one "$t"
    report_one "$t"
  done
fi
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: ${#failed[@]} failed, ${failed[*]}"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets, no fault"
