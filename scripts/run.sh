#!/usr/bin/env bash
# Runs Tilebloom from the build and shows the launcher. Without a display it starts a virtual one
# (Xvfb with openbox), waits until the launcher is shown with every icon of its page painted,
# saves a screenshot to <build>/tilebloom-screenshot.png and quits Tilebloom cleanly.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
program=$build/bin/tilebloom
export PATH=$build/bin:$PATH
source "$(dirname "$0")/window-manager-ready.sh"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$program" --show
fi

for needed in Xvfb openbox import xprop xdotool xmessage; do
    command -v "$needed" >/dev/null || { echo "error: $needed is missing; run scripts/install-deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# wait_for SECONDS WHAT COMMAND...: polls COMMAND until it succeeds or the time is up.
wait_for() {
    local deadline=$((SECONDS + $1)) what=$2
    shift 2
    until "$@" >/dev/null 2>&1; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "error: gave up waiting for $what after $1 s" >&2
            [ -f "$work/tilebloom.log" ] && tail -n 20 "$work/tilebloom.log" >&2
            exit 1
        fi
        sleep 0.1
    done
}

shown_and_painted() {
    local state
    state=$(tilebloom --state 2>/dev/null) || return 1
    [[ $state =~ window=shown\ icons=([0-9]+)/([0-9]+) ]] && [ "${BASH_REMATCH[1]}" -eq "${BASH_REMATCH[2]}" ]
}

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 20 "the virtual display" test -s "$work/display"
export DISPLAY=:$(cat "$work/display")
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 20 "the window manager" xprop -root -notype _NET_SUPPORTING_WM_CHECK
wait_for 20 "the window manager to manage windows" window_manager_ready

# The virtual display's Tilebloom must not find (and talk to) one the user runs elsewhere.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"

started=$(date +%s.%N)
"$program" --show >"$work/tilebloom.log" 2>&1 &
tilebloom_pid=$!
pids+=("$tilebloom_pid")
wait_for 30 "the launcher to show with its icons painted" shown_and_painted
shown=$(date +%s.%N)
tilebloom --state
awk -v a="$started" -v b="$shown" 'BEGIN { printf "Shown with every icon painted %.2f s after the start.\n", b - a }'

screenshot=$build/tilebloom-screenshot.png
import -window root "$screenshot"
echo "Screenshot of the virtual display $DISPLAY: $screenshot"

has_ended() { [ ! -e "/proc/$1" ] || grep -q '^[0-9]* (.*) Z' "/proc/$1/stat"; }

tilebloom --quit
wait_for 10 "Tilebloom to end after --quit" has_ended "$tilebloom_pid"
wait "$tilebloom_pid" || { echo "error: tilebloom exited with status $? after --quit" >&2; exit 1; }
echo "Tilebloom quit cleanly."
