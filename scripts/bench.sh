#!/usr/bin/env bash
# The whole-program figures of `make bench`, after the benchmarks: how fast the
# headless host plays (game seconds per wall second) a treatment scenario, the
# monkey, a walk through every scene and the idle title, and its peak memory over ten minutes and over an
# hour of play (the same peak says memory stays flat).
#
#   scripts/bench.sh [BUILD_DIR]     (default build-release)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-release}
host=$build/bin/clinic-headless
export CLINIC_ASSET_DIR=${CLINIC_ASSET_DIR:-$build/assets}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# run NAME GAME_SECONDS ARGS...: one row (GAME_SECONDS "" : read from the end event)
run() {
  local name=$1 game=$2
  shift 2
  /usr/bin/time -f "%e %U %S %M" -o "$out/time" "$host" "$@" > "$out/events" 2>/dev/null || true
  read -r wall user sys peak < "$out/time"
  if [ -z "$game" ]; then
    game=$(grep '"ev":"end"' "$out/events" | tail -1 | sed 's/^{"t":\([0-9.]*\).*/\1/')
  fi
  awk -v n="$name" -v g="$game" -v w="$wall" -v c="$user $sys" -v p="$peak" \
    'BEGIN { split(c, t, " "); cpu = t[1] + t[2];
             printf "%-28s %8.1f %8.2f %8.2f %8.0fx %8.0fx %9.1f\n", n, g, w, cpu, (w > 0 ? g / w : 0),
                    (cpu > 0 ? g / cpu : 0), p / 1024 }'
}

# The walk: every scene scenario in turn, the app relaunched between them on
# one store, so one run visits every scene class.
walk=$out/walk.scenario
first=1
for f in "$here"/tests/scenarios/area*.scenario; do
  [ "$first" = 1 ] || echo relaunch >> "$walk"
  first=0
  cat "$f" >> "$walk"
  echo >> "$walk"
done

printf "%-28s %8s %8s %8s %9s %9s %9s\n" "headless run" "game s" "wall s" "cpu s" "game/wall" "game/cpu" "peak MiB"
run "area-4 treatment scenario" "" --script "$here/tests/scenarios/area4_treatment.scenario"
run "monkey 600 s, seed 101" 600 --monkey 600 --seed 101
run "walk through every scene" "" --script "$walk"
classes=$(grep -o '"ev":"scene","class":"[A-Za-z0-9]*"' "$out/events" | sort -u | wc -l)
status=$(grep '"ev":"end"' "$out/events" | tail -1 | sed 's/.*"status":\([0-9]*\).*/\1/')
echo "  (the walk visited $classes scene classes; status $status)"
run "idle title, 600 s" 600 --seconds 600
run "idle title, 3600 s" 3600 --seconds 3600
