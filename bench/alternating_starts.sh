#!/usr/bin/env bash
# Two builds of Tilebloom side by side: cold `tilebloom --show` starts with a saved layout, taking
# turns (A, B, A, B…), each after a run of the floor, under the same private Xvfb and fixture as
# bench/launcher_window.sh. A change of a few milliseconds drowns in the machine's drift between
# two separate runs of the full script; in turns, both builds see the same drift.
#
# For each build: the medians of the first frame and of the frame with the shown page's icons all
# painted (ms from the exec, at the X server), and of the frame log's start-up marks (ms from the
# exec); then B − A paired by turn. The per-start ratios to the floor are printed but are a weaker
# guide here: each floor run follows the other build's exit, which shifts it.
#
#   bash bench/alternating_starts.sh BUILD-A BUILD-B [STARTS] [APPLICATIONS]
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: bash bench/alternating_starts.sh BUILD-A BUILD-B [STARTS] [APPLICATIONS]" >&2; exit 2; }
BUILD_A=$(cd "$1" && pwd)
BUILD_B=$(cd "$2" && pwd)
STARTS=${3:-12}
COUNT=${4:-2000}
for build in "$BUILD_A" "$BUILD_B"; do
    for program in tilebloom tilebloomctl xframe_probe bench_floor; do
        [ -x "$build/bin/$program" ] || { echo "error: $build/bin/$program is missing; build first" >&2; exit 1; }
    done
done
# The probe, the floor and tilebloomctl come from build A, so both builds are timed alike.
BIN=$BUILD_A/bin
source "$(dirname "${BASH_SOURCE[0]}")/window_fixture.sh"

# The median of the numbers on standard input, with DIGITS decimals.
median_of() {  # DIGITS
    sort -n | awk -v d="$1" '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else printf "%.*f\n", d, (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One cold start of `tilebloom` from BUILD, after a floor run: appends "floor first icons" to
# $WORK/LABEL.sum and the frame log's marks (ms from the exec) to $WORK/LABEL.marks.
cold_start() {  # LABEL BUILD
    local label=$1 program=$2/bin/tilebloom
    local log=$WORK/frames.log out=$WORK/probe.txt
    floor_run
    local measured
    measured=$(probed_cold_show "$program" "$log" "$out")
    echo "$(tail -n 1 "$WORK/floor") $measured" >>"$WORK/$label.sum"
    # A mark made again later (the show's own wallpaper request, later frames) counts once.
    awk -v s="$(probe_start "$out")" '$1 == "mark" && !seen[$3]++ { printf "%s %.3f\n", $3, ($2 - s) / 1e6 }' "$log" >>"$WORK/$label.marks"
    "$program" --quit >/dev/null
    wait_for_exit
}

use_home "$COUNT"
# A saved layout, and the blurred wallpaper kept, from a first start.
first_start

: >"$WORK/floor"
for ((turn = 0; turn < STARTS; turn++)); do
    cold_start a "$BUILD_A"
    cold_start b "$BUILD_B"
done

echo "Alternating cold --show starts: $STARTS of each build, $COUNT applications, Xvfb 1920x1080, openbox, $(nproc) cores, $(date -u +%Y-%m-%d)"
for label in a b; do
    build=$BUILD_A
    [ "$label" = b ] && build=$BUILD_B
    sum=$WORK/$label.sum
    echo "-- $label: $build"
    echo "first frame $(awk '$2 != "n/a" { print $2 }' "$sum" | median_of 1) ms ($(awk '$2 != "n/a" { print $2 / $1 }' "$sum" | median_of 2) x floor by start)," \
        "icons complete $(awk '$3 != "n/a" { print $3 }' "$sum" | median_of 1) ms ($(awk '$3 != "n/a" { print $3 / $1 }' "$sum" | median_of 2) x)," \
        "floor $(awk '{ print $1 }' "$sum" | median_of 1) ms"
    for mark in $(awk '!seen[$1]++ { print $1 }' "$WORK/$label.marks"); do
        printf "  %-22s %s ms\n" "$mark" "$(awk -v m="$mark" '$1 == m { print $2 }' "$WORK/$label.marks" | median_of 1)"
    done
done
paste "$WORK/a.sum" "$WORK/b.sum" | awk '$2 != "n/a" && $5 != "n/a" { print $5 - $2 }' >"$WORK/first-diff"
paste "$WORK/a.sum" "$WORK/b.sum" | awk '$3 != "n/a" && $6 != "n/a" { print $6 - $3 }' >"$WORK/icons-diff"
echo "b - a by turn (medians): first frame $(median_of 1 <"$WORK/first-diff") ms, icons complete $(median_of 1 <"$WORK/icons-diff") ms; b's icons earlier in $(awk '$1 < 0' "$WORK/icons-diff" | wc -l) of $(wc -l <"$WORK/icons-diff") turns"
