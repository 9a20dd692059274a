#!/usr/bin/env bash
# The launcher window's figures, side by side with the floor, in one run, under a private Xvfb at
# 1920 × 1080 with openbox, timing pixels at the X server (DAMAGE) with bin/xframe_probe:
#   - cold `tilebloom --show` with a saved layout: first frame, and the frame with the shown
#     page's icons all painted (from the frame log, matched to the server's damage reports);
#   - the same with no layout file (onboarding completed);
#   - `tilebloom --toggle` on a running instance, to the first frame;
#   - a typed character reaching the screen, and the search results frame after the search's wait;
#   - main-thread CPU per frame during page transitions (p95); peak RSS with the icon cache full;
#   - the floor: bin/bench_floor (frameless full-screen window, 35 theme icons with titles).
# With 300 and 2,000 synthetic desktop entries (half theme icons, half absolute paths) in a private
# XDG_DATA_HOME. "Cold" means no Tilebloom process; the file cache is warm (runs repeat), and so
# are Tilebloom's own caches of the blurred wallpaper and the rendered icons (the first start fills
# them, as a person's first start does).
#
#   bash bench/launcher_window.sh [BUILD-DIR] [RUNS]
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
RUNS=${2:-5}
BIN=$BUILD/bin
for program in tilebloom tilebloomctl xframe_probe bench_floor; do
    [ -x "$BIN/$program" ] || { echo "error: $BIN/$program is missing; build first" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/tilebloom-bench.XXXXXX)
DISPLAY_NUMBER=$((200 + RANDOM % 400))
export DISPLAY=:$DISPLAY_NUMBER
cleanup() {
    "$BIN/tilebloom" --quit >/dev/null 2>&1 || true
    [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
deadline=$((SECONDS + 10))
until xdpyinfo >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || { echo "error: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
openbox --sm-disable >/dev/null 2>&1 &
WM_PID=$!

# --- fixtures -----------------------------------------------------------------------------------
ICON_KINDS=40
ICONS=$WORK/icons
mkdir -p "$ICONS" "$WORK/share/icons/hicolor/scalable/apps" "$WORK/share/icons/hicolor/48x48/apps"
colours=(e4572e 17bebb ffc914 2e282a 76b041 6a4c93 1982c4 8ac926 ff595e ffca3a)
for ((k = 0; k < ICON_KINDS; k++)); do
    c=${colours[$((k % ${#colours[@]}))]}
    # Theme icons: SVG for even kinds, PNG for odd ones; absolute-path icons are PNG.
    if ((k % 2 == 0)); then
        cat >"$WORK/share/icons/hicolor/scalable/apps/bench-app-$k.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
  <rect x="8" y="8" width="112" height="112" rx="26" fill="#$c"/>
  <circle cx="64" cy="64" r="$((16 + k % 20))" fill="#ffffff" fill-opacity="0.8"/>
</svg>
SVG
    else
        convert -size 48x48 "xc:#$c" -fill white -draw "circle 24,24 24,$((8 + k % 12))" \
            "$WORK/share/icons/hicolor/48x48/apps/bench-app-$k.png"
    fi
    convert -size 256x256 "xc:#$c" -fill white -draw "roundrectangle 40,40 216,216 30,30" "$ICONS/path-$k.png"
done
printf '[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,scalable/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n\n[scalable/apps]\nSize=128\nMinSize=16\nMaxSize=512\nType=Scalable\n' \
    >"$WORK/share/icons/hicolor/index.theme"

words=(amber basil cedar delta ember fjord garnet harbor iris juniper kestrel lumen meadow nectar
    orchid pebble quartz russet saffron thistle umber velvet willow yarrow zephyr)
make_apps() {  # COUNT FOLDER
    local count=$1
    local folder=$2
    mkdir -p "$folder"
    for ((i = 0; i < count; i++)); do
        local name="${words[$((i % 25))]^} ${words[$(((i / 25) % 25))]} $i"
        local icon
        if ((i % 2 == 0)); then icon="bench-app-$((i % ICON_KINDS))"; else icon="$ICONS/path-$((i % ICON_KINDS)).png"; fi
        printf '[Desktop Entry]\nType=Application\nName=%s\nExec=/bin/true\nIcon=%s\nCategories=Utility;\n' \
            "$name" "$icon" >"$folder/bench.app$i.desktop"
    done
}

use_home() {  # COUNT
    export HOME=$WORK/home-$1
    export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
    export XDG_RUNTIME_DIR=$HOME/run
    export XDG_DATA_DIRS=$WORK/share:/usr/share
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    if [ ! -d "$XDG_DATA_HOME/applications" ]; then
        make_apps "$1" "$XDG_DATA_HOME/applications"
        "$BIN/tilebloomctl" config set tilebloom.hasCompletedOnboarding true >/dev/null
    fi
}

state() { "$BIN/tilebloom" --state 2>/dev/null || true; }
wait_for() {  # PATTERN [SECONDS]
    local deadline=$((SECONDS + ${2:-20}))
    until state | grep -q -- "$1"; do
        [ $SECONDS -lt $deadline ] || { echo "error: timed out waiting for '$1'; state: $(state)" >&2; exit 1; }
        sleep 0.02
    done
}
# This run's Tilebloom, not another one of the same user (each run has its own runtime folder).
instance_pid() {
    local pid
    for pid in $(pgrep -u "$(id -u)" -x tilebloom); do
        if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"; then
            echo "$pid"
            return
        fi
    done
}
wait_for_exit() {
    local deadline=$((SECONDS + 20))
    while [ -n "$(instance_pid)" ]; do
        [ $SECONDS -lt $deadline ] || { echo "error: tilebloom did not quit" >&2; exit 1; }
        sleep 0.02
    done
}

# The probe's milliseconds-from-start for the first damage at or after a monotonic time.
damage_after() {  # PROBE-OUTPUT NS
    awk -v t="$2" '$1 == "damage" && $3 >= t { print $2; exit }' "$1"
}
probe_start() { awk '$1 == "start" { print $2; exit }' "$1"; }
# The end of the first frame whose shown cells all have their icons.
icons_complete_ns() {  # FRAME-LOG
    awk '$1 == "frame" { split($4, a, "[=/]"); if (a[3] > 0 && a[2] == a[3]) { print $2; exit } }' "$1"
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
p95() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else print v[int(NR * 0.95 + 0.999)] }'; }

# One run of the floor, its first frame appended to $WORK/floor. The floor runs before each cold
# start of the launcher as well as on its own, so both see the machine in the same state.
floor_run() {
    "$BIN/xframe_probe" --timeout 10 --idle 0.3 -- /usr/bin/time -f "rss %M" -o "$WORK/floor-rss" \
        "$BIN/bench_floor" hicolor "${floor_icons[@]}" >"$WORK/probe-floor.txt" 2>/dev/null || true
    awk '$1 == "first-frame-ms" { print $2 }' "$WORK/probe-floor.txt" >>"$WORK/floor"
    # The probe ends once the screen is still, which may be before the floor has exited and its
    # peak RSS has been written: the next start must not overlap it, nor the reading of the RSS.
    local deadline=$((SECONDS + 10))
    until [ -s "$WORK/floor-rss" ] || [ $SECONDS -ge $deadline ]; do sleep 0.02; done
}

cold_show() {  # LABEL -> appends "first icons" lines to $WORK/$LABEL
    local label=$1
    local log=$WORK/frames-$label.log out=$WORK/probe-$label.txt
    floor_run
    rm -f "$log"
    # The search field's caret blinks twice a second, so the probe never sees the screen idle and
    # stops at its timeout: 4 s holds the start and the zoom-in many times over.
    TILEBLOOM_FRAME_LOG=$log "$BIN/xframe_probe" --timeout 4 --idle 1.5 -- "$BIN/tilebloom" --show >"$out" 2>/dev/null || true
    wait_for "window=shown"
    local first icons_ns icons_ms painted_ns
    # The first drawing at the server after the launcher painted its first frame: a window manager
    # filling the new window's frame before that is not the launcher's picture.
    painted_ns=$(awk '$1 == "mark" && $3 == "first-frame-painted" { print $2; exit }' "$log")
    first=$([ -n "$painted_ns" ] && awk -v t="$painted_ns" \
        '$1 == "damage" && $3 >= t && $7 * $8 >= 0.5 * 1920 * 1080 { print $2; exit }' "$out" || true)
    [ -n "$first" ] || first=$(awk '$1 == "first-frame-ms" { print $2 }' "$out")
    icons_ns=$(icons_complete_ns "$log")
    icons_ms=$([ -n "$icons_ns" ] && damage_after "$out" "$icons_ns" || echo n/a)
    echo "$first ${icons_ms:-n/a}" >>"$WORK/$label"
    "$BIN/tilebloom" --quit >/dev/null
    wait_for_exit
}

declare -A RESULT

# --- the floor ----------------------------------------------------------------------------------
use_home 300
floor_icons=()
for ((k = 0; k < 35; k++)); do floor_icons+=("bench-app-$((k % ICON_KINDS))"); done
: >"$WORK/floor"
for ((r = 0; r < RUNS; r++)); do floor_run; done
RESULT[floor_rss_mb]=$(awk '{ printf "%.1f", $2 / 1024 }' "$WORK/floor-rss")

for count in 300 2000; do
    use_home $count
    # A saved layout: the first start writes it. It also blurs the wallpaper, on a worker, and
    # keeps the result: a quit before that would leave the first cold start below to blur it again.
    TILEBLOOM_FRAME_LOG=/dev/null "$BIN/tilebloom" --show >/dev/null 2>&1 &
    wait_for "window=shown" 60
    deadline=$((SECONDS + 20))
    until compgen -G "$XDG_CACHE_HOME/Tilebloom/*.blur" >/dev/null; do
        [ $SECONDS -lt $deadline ] || { echo "error: the blurred wallpaper was not kept" >&2; exit 1; }
        sleep 0.05
    done
    "$BIN/tilebloom" --quit >/dev/null
    wait_for_exit
    layout=$XDG_DATA_HOME/Tilebloom/tilebloom_data.json
    [ -f "$layout" ] || { echo "error: no layout file after the first start" >&2; exit 1; }

    : >"$WORK/saved-$count"
    for ((r = 0; r < RUNS; r++)); do cold_show "saved-$count"; done
    RESULT[saved_first_$count]=$(awk '{ print $1 }' "$WORK/saved-$count" | median)
    RESULT[saved_icons_$count]=$(awk '{ print $2 }' "$WORK/saved-$count" | median)

    cp "$layout" "$WORK/layout-$count.json"
    : >"$WORK/nolayout-$count"
    for ((r = 0; r < RUNS; r++)); do rm -f "$layout"; cold_show "nolayout-$count"; done
    cp "$WORK/layout-$count.json" "$layout"
    RESULT[nolayout_first_$count]=$(awk '{ print $1 }' "$WORK/nolayout-$count" | median)

    # A running instance: toggling, typing, page transitions, memory.
    log=$WORK/frames-running-$count.log
    rm -f "$log"
    TILEBLOOM_FRAME_LOG=$log "$BIN/tilebloom" --login >/dev/null 2>&1 &
    wait_for "window=hidden"
    : >"$WORK/toggle-$count"
    for ((r = 0; r < RUNS; r++)); do
        "$BIN/xframe_probe" --timeout 10 --idle 0.5 -- "$BIN/tilebloom" --toggle >"$WORK/probe-toggle.txt" 2>/dev/null || true
        awk '$1 == "first-frame-ms" { print $2 }' "$WORK/probe-toggle.txt" >>"$WORK/toggle-$count"
        wait_for "window=shown"
        "$BIN/tilebloom" --toggle >/dev/null
        wait_for "window=hidden"
    done
    RESULT[toggle_$count]=$(median <"$WORK/toggle-$count")

    "$BIN/tilebloom" --show >/dev/null
    wait_for "window=shown"
    : >"$WORK/typed-$count"
    : >"$WORK/results-$count"
    for letter in a e i o r; do
        "$BIN/xframe_probe" --timeout 5 --idle 0.6 --min-area 0 --key "$letter" >"$WORK/probe-key.txt" 2>/dev/null || true
        start_ns=$(probe_start "$WORK/probe-key.txt")
        awk '$1 == "damage" { print $2; exit }' "$WORK/probe-key.txt" >>"$WORK/typed-$count"
        mark_ns=$(awk -v t="$start_ns" '$1 == "mark" && $3 == "grid-reloaded" && $2 >= t { print $2; exit }' "$log")
        if [ -n "$mark_ns" ]; then
            frame_ns=$(awk -v t="$mark_ns" '$1 == "frame" && $2 >= t { split($4, a, "[=/]"); if (a[2] == a[3]) { print $2; exit } }' "$log")
            shown=$([ -n "$frame_ns" ] && damage_after "$WORK/probe-key.txt" "$frame_ns" || true)
            [ -n "$shown" ] && awk -v s="$shown" -v st="$start_ns" -v m="$mark_ns" \
                'BEGIN { printf "%.3f\n", s - (m - st) / 1e6 }' >>"$WORK/results-$count"
        fi
        xdotool key Escape
        wait_for 'search=""'
    done
    RESULT[typed_$count]=$(median <"$WORK/typed-$count")
    RESULT[results_$count]=$(median <"$WORK/results-$count")

    # Page transitions: wheel turns through the pages and back, one at a time.
    pages=$(state | sed -n 's/.*page=[0-9]*\/\([0-9]*\).*/\1/p' | head -1)
    before=$(wc -l <"$log")
    for ((turn = 0; turn < 12; turn++)); do
        if ((turn < 6)); then button=5; else button=4; fi
        xdotool click $button
        wait_for "transition=idle"
    done
    tail -n +"$((before + 1))" "$log" | awk '
        $1 == "mark" && $3 == "transition-start" { inside = 1 }
        $1 == "mark" && $3 == "transition-end" { inside = 0 }
        $1 == "frame" && inside { sub("cpu_us=", "", $3); print $3 / 1000 }' >"$WORK/transition-cpu-$count"
    RESULT[transition_p95_$count]=$(p95 <"$WORK/transition-cpu-$count")
    RESULT[transition_frames_$count]=$(wc -l <"$WORK/transition-cpu-$count")
    pid=$(instance_pid)
    RESULT[rss_mb_$count]=$(awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
    RESULT[pages_$count]=$pages
    "$BIN/tilebloom" --quit >/dev/null
    wait_for_exit
done

RESULT[floor_first]=$(median <"$WORK/floor")
RESULT[floor_runs]=$(wc -l <"$WORK/floor")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "n/a" || b == "n/a" || b == 0) print "n/a"; else printf "%.2f", a / b }'; }
echo "Tilebloom window benchmark: Xvfb 1920x1080, openbox, $RUNS runs each (medians), $(nproc) cores, $(date -u +%Y-%m-%d)"
echo "floor (bench_floor, 35 theme icons): first frame ${RESULT[floor_first]} ms (median of ${RESULT[floor_runs]} runs, one before each cold start), peak RSS ${RESULT[floor_rss_mb]} MB"
for count in 300 2000; do
    echo "-- $count applications (${RESULT[pages_$count]} pages)"
    echo "cold --show, saved layout: first frame ${RESULT[saved_first_$count]} ms ($(ratio "${RESULT[saved_first_$count]}" "${RESULT[floor_first]}") x floor), icons complete ${RESULT[saved_icons_$count]} ms ($(ratio "${RESULT[saved_icons_$count]}" "${RESULT[floor_first]}") x floor)"
    echo "cold --show, no layout file: first frame ${RESULT[nolayout_first_$count]} ms ($(ratio "${RESULT[nolayout_first_$count]}" "${RESULT[floor_first]}") x floor)"
    echo "--toggle on a running instance: first frame ${RESULT[toggle_$count]} ms"
    echo "typed character on screen: ${RESULT[typed_$count]} ms; search results after the wait: ${RESULT[results_$count]} ms"
    echo "page transition frame CPU p95: ${RESULT[transition_p95_$count]} ms over ${RESULT[transition_frames_$count]} frames"
    echo "peak RSS after paging: ${RESULT[rss_mb_$count]} MB"
done
