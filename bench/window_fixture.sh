# Sourced by the window benchmarks: a private Xvfb at 1920 × 1080 with openbox, synthetic desktop
# entries and icons, and the helpers that start, probe and stop Tilebloom and the floor.
# Expects BIN, the build's bin/ folder (its tilebloomctl, xframe_probe and bench_floor, and the
# tilebloom that stops an instance); the caller has `set -euo pipefail`.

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

# A first start and quit in the current home: it writes the layout, and blurs the wallpaper on a
# worker and keeps the result (a quit before that would leave the next start to blur it again).
first_start() {
    TILEBLOOM_FRAME_LOG=/dev/null "$BIN/tilebloom" --show >/dev/null 2>&1 &
    wait_for "window=shown" 60
    local deadline=$((SECONDS + 20))
    until compgen -G "$XDG_CACHE_HOME/Tilebloom/*.blur" >/dev/null; do
        [ $SECONDS -lt $deadline ] || { echo "error: the blurred wallpaper was not kept" >&2; exit 1; }
        sleep 0.05
    done
    "$BIN/tilebloom" --quit >/dev/null
    wait_for_exit
}

# A cold `--show` of PROGRAM under the probe, with its frame log. Prints "FIRST ICONS": the ms from
# the exec to the launcher's first frame and to the frame with the shown page's icons all painted,
# at the X server ("n/a" for one that did not come).
probed_cold_show() {  # PROGRAM FRAME-LOG PROBE-OUTPUT
    local program=$1 log=$2 out=$3
    rm -f "$log"
    # The search field's caret blinks twice a second, so the probe never sees the screen idle and
    # stops at its timeout: 4 s holds the start and the zoom-in many times over.
    TILEBLOOM_FRAME_LOG=$log "$BIN/xframe_probe" --timeout 4 --idle 1.5 -- "$program" --show >"$out" 2>/dev/null || true
    wait_for "window=shown"
    local painted_ns first icons_ns icons
    # The first drawing at the server after the launcher painted its first frame: a window manager
    # filling the new window's frame before that is not the launcher's picture.
    painted_ns=$(awk '$1 == "mark" && $3 == "first-frame-painted" { print $2; exit }' "$log")
    first=$([ -n "$painted_ns" ] && awk -v t="$painted_ns" \
        '$1 == "damage" && $3 >= t && $7 * $8 >= 0.5 * 1920 * 1080 { print $2; exit }' "$out" || true)
    [ -n "$first" ] || first=$(awk '$1 == "first-frame-ms" { print $2 }' "$out")
    icons_ns=$(icons_complete_ns "$log")
    icons=$([ -n "$icons_ns" ] && damage_after "$out" "$icons_ns" || true)
    echo "${first:-n/a} ${icons:-n/a}"
}

# The floor paints 35 of the fixture's theme icons.
floor_icons=()
for ((k = 0; k < 35; k++)); do floor_icons+=("bench-app-$((k % ICON_KINDS))"); done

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

