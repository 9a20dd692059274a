#!/usr/bin/env bash
# Runs Tilebloom from the build. Without a display it starts a virtual one (Xvfb), lets the
# program come up, saves a screenshot to <build>/screenshot.png and stops.
set -euo pipefail
build=${1:-build}
program=$build/bin/tilebloom

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$program"
fi

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $program_pid $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

DISPLAY=$display "$program" &
program_pid=$!
sleep "${TILEBLOOM_SCREENSHOT_DELAY:-4}"
if kill -0 "$program_pid" 2>/dev/null; then
    DISPLAY=$display import -window root "$build/screenshot.png"
    echo "Tilebloom is running on the virtual display $display; screenshot: $build/screenshot.png"
else
    wait "$program_pid" || { echo "error: tilebloom exited with status $?" >&2; exit 1; }
    echo "Tilebloom exited (nothing to show on the virtual display yet)."
fi
