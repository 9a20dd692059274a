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

# The private display, the fixture applications and the helpers the runs below use.
source "$(dirname "${BASH_SOURCE[0]}")/window_fixture.sh"

cold_show() {  # LABEL -> appends "first icons" lines to $WORK/$LABEL
    local label=$1
    local log=$WORK/frames-$label.log out=$WORK/probe-$label.txt
    floor_run
    local measured
    measured=$(probed_cold_show "$BIN/tilebloom" "$log" "$out")
    echo "$measured" >>"$WORK/$label"
    "$BIN/tilebloom" --quit >/dev/null
    wait_for_exit
}

declare -A RESULT

# --- the floor ----------------------------------------------------------------------------------
use_home 300
: >"$WORK/floor"
for ((r = 0; r < RUNS; r++)); do floor_run; done
RESULT[floor_rss_mb]=$(awk '{ printf "%.1f", $2 / 1024 }' "$WORK/floor-rss")

for count in 300 2000; do
    use_home $count
    # A saved layout, and the blurred wallpaper kept, from a first start.
    first_start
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
