#!/usr/bin/env bash
# Runs the game: the desktop window when one can open, otherwise the headless host.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
if [ -x "$bin/clinic" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/clinic" "$@"
fi
if [ -x "$bin/clinic-headless" ]; then
  frames=${CLINIC_FRAMES:-build/frames}
  mkdir -p "$frames"
  echo "play: no window available; running the headless host, frames in $frames"
  exec "$bin/clinic-headless" --seconds 20 --frames "$frames" --every 1 "$@"
fi
echo "play: nothing to run yet (build/bin has no host)" >&2
exit 1
