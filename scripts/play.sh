#!/usr/bin/env bash
# Runs the game: the desktop window when one can open, otherwise the headless
# host, which writes a frame a second to a folder it names.
#   CLINIC_BIN_DIR      where the programs are (default build/bin; `make play`
#                       names its preset's)
#   CLINIC_FRAMES       the headless host's frame folder (default: frames beside
#                       the bin folder, build/frames)
#   CLINIC_PLAY_SECONDS how long the headless host plays (default 20)
# Arguments go to the window program (clinic --help lists them).
set -uo pipefail
cd "$(dirname "$0")/.."
bin=${CLINIC_BIN_DIR:-build/bin}

headless() {
  if [ ! -x "$bin/clinic-headless" ]; then
    echo "play: nothing to run ($bin has no host)" >&2
    exit 1
  fi
  frames=${CLINIC_FRAMES:-$(dirname "$bin")/frames}
  mkdir -p "$frames"
  echo "play: $1; running the headless host instead, frames in $frames"
  exec "$bin/clinic-headless" --seconds "${CLINIC_PLAY_SECONDS:-20}" --frames "$frames" --every 1 >/dev/null
}

if [ ! -x "$bin/clinic" ]; then
  headless "no window program in $bin"
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  headless "no display"
fi
# The window runs as a child so that the fallback below stays possible; a
# signal to this script (Ctrl-C) is passed on as a request to close.
"$bin/clinic" "$@" &
pid=$!
trap 'kill -TERM "$pid" 2>/dev/null' INT TERM HUP
while :; do
  wait "$pid"
  status=$?
  kill -0 "$pid" 2>/dev/null || break  # a signal cut the wait short: wait on
done
# 3: the window could not be opened (a display that is set but not there).
if [ "$status" -eq 3 ]; then
  headless "the display cannot be opened"
fi
exit "$status"
