#!/usr/bin/env bash
# Main-thread CPU per frame while rearranging, from the window's frame log (TILEBLOOM_FRAME_LOG:
# per frame the CPU from the tick or input event that led to it to the end of its paint), under
# a private Xvfb at 1920 × 1080 with openbox and the real pointer (xdotool):
#   - an item drag across a full page of 35 icons (the others making room as it passes);
#   - a folder opening (the chrome fading, the panel growing from the icon, title and grid in);
#   - edit mode (Alt held) wiggling a full page of 35 icons, with the area the window repaints per
#     frame, from the X server's damage reports (bin/xframe_probe).
# Prints p50, p95 and max of the frame CPU per scenario, each the median over RUNS runs.
#
#   bash bench/arranging_frames.sh [BUILD-DIR] [RUNS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${2:-3}
for program in tilebloom tilebloomctl xframe_probe; do
    [ -x "$BUILD/bin/$program" ] || { echo "error: $BUILD/bin/$program is missing; build first" >&2; exit 1; }
done
export PATH=$BUILD/bin:$PATH
# The GUI checks' helpers: private home and display, the state's geometry line, pointer drags.
source "$root/tests/gui/lib.sh"
trap gui_cleanup EXIT
use_private_home

# --- fixtures: two full pages of 35 made-up applications --------------------------------------------
fixture_icon_theme
words=(amber basil cedar delta ember fjord garnet harbor iris juniper kestrel lumen meadow nectar)
for ((i = 0; i < 70; i++)); do
    add_fixture_app "org.example.bench$i" "${words[$((i % 14))]^} ${words[$((i / 14 % 14))]}"
done
tilebloomctl config set tilebloom.hasCompletedOnboarding true >/dev/null

log=$GUI_WORK/frames.log
start_display 1920x1080x24
TILEBLOOM_FRAME_LOG=$log start_tilebloom --show
wait_until 30 "the launcher shown with every icon painted" shown_and_painted
settled() { state_matches 'folder=- .*transition=idle .* drag=none '; }
wait_until 10 "the launcher to settle" settled

go_to_page() {
    if ! state_matches 'folder=- '; then
        xdotool key Escape
        wait_until 10 "the folder to close" state_matches 'folder=- .*transition=idle .* animating=no'
    fi
    state_matches "^page=$1/" && return 0
    local dot
    dot=$(geometry_line | tr ' ' '\n' | awk -v k="$1" '/^dots=/ { on = 1; next } on && n++ == k { print; exit }' | tr ',' ' ')
    xdotool mousemove $dot click 1
    wait_until 10 "page $1" state_matches "^page=$1/.*transition=idle"
}

# A folder on the second page, so the first keeps 35 icons: one icon dropped on another's bubble.
go_to_page 1
mapfile -t second < <(cell_ids)
read -r ax ay <<<"$(cell_position "${second[1]}")"
drag_begin "$ax" "$ay"
glide_onto "${second[0]}"
wait_until 10 "the bubble to hold" state_matches ' bubble=holding '
drag_release
has_folder_cell() { cell_ids | grep -qv '^org\.example\.'; }
wait_until 10 "the folder to appear" has_folder_cell
folder_id=$(cell_ids | grep -v '^org\.example\.' | head -n 1)

lines() { wc -l <"$log"; }
# frame_ms FROM-LINE TO-LINE: the frame CPU in milliseconds of the frames logged between them.
frame_ms() { sed -n "$(($1 + 1)),$2p" "$log" | awk '$1 == "frame" { sub("cpu_us=", "", $3); printf "%.3f\n", $3 / 1000 }'; }
stats() {  # p50 p95 max count of the numbers on standard input
    sort -n | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "n/a n/a n/a 0"; exit }
        printf "%.2f %.2f %.2f %d\n", v[int(NR * 0.5 + 0.999)], v[int(NR * 0.95 + 0.999)], v[NR], NR }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$GUI_WORK/drag" && : >"$GUI_WORK/folder" && : >"$GUI_WORK/wiggle" && : >"$GUI_WORK/area"
for ((run = 1; run <= RUNS; run++)); do
    # --- a drag across the full first page: along every row through the gaps, and back -------------
    go_to_page 0
    read -r pitch_x pitch_y <<<"$(geometry_field pitch | tr ',' ' ')"
    cols=$(geometry_field cols)
    mapfile -t first < <(cell_ids)
    read -r x0 y0 <<<"$(cell_position "${first[0]}")"
    from=$(lines)
    drag_begin "$x0" "$y0"
    for ((row = 0; row < 5; row++)); do
        y=$((y0 + row * pitch_y))
        for ((col = 0; col < cols - 1; col++)); do
            # Small steps at about 60 a second, as a hand moves.
            for step in 1 2 3 4; do
                xdotool mousemove $((x0 + col * pitch_x + step * pitch_x / 4)) "$y" sleep 0.016
            done
        done
    done
    pointer_glide "$x0" "$y0" 20
    drag_release
    frame_ms "$from" "$(lines)" | stats >>"$GUI_WORK/drag"

    # --- a folder opening, three times --------------------------------------------------------------
    go_to_page 1
    read -r fx fy <<<"$(cell_position "$folder_id")"
    : >"$GUI_WORK/folder-run"
    for open in 1 2 3; do
        from=$(lines)
        xdotool mousemove "$fx" "$fy" click 1
        wait_until 10 "the folder to open" state_matches " folder=$folder_id .* animating=no"
        frame_ms "$from" "$(lines)" >>"$GUI_WORK/folder-run"
        xdotool key Escape
        wait_until 10 "the folder to close" state_matches 'folder=- .* animating=no'
    done
    stats <"$GUI_WORK/folder-run" >>"$GUI_WORK/folder"

    # --- the wiggle of the full first page for three seconds, Alt held -----------------------------
    go_to_page 0
    xdotool mousemove 960 1060
    from=$(lines)
    xframe_probe --timeout 3 --idle 10 --min-area 0 -- xdotool keydown alt >"$GUI_WORK/probe.txt" 2>/dev/null || true
    to=$(lines)
    xdotool keyup alt
    wait_until 10 "edit mode to end with Alt" state_matches ' edit=off .* animating=no'
    frame_ms "$from" "$to" | stats >>"$GUI_WORK/wiggle"
    frames=$(frame_ms "$from" "$to" | wc -l)
    awk -v frames="$frames" '$1 == "damage" { area += $7 * $8 } END {
        if (frames > 0) printf "%.0f %.1f\n", area / frames, 100 * area / frames / (1920 * 1080) }' \
        "$GUI_WORK/probe.txt" >>"$GUI_WORK/area"
done

column_median() { awk -v c="$2" '{ print $c }' "$1" | median; }
report() {  # LABEL FILE
    printf '%-34s p50 %s ms, p95 %s ms, max %s ms (frames per run: %s)\n' "$1" \
        "$(column_median "$2" 1)" "$(column_median "$2" 2)" "$(column_median "$2" 3)" "$(column_median "$2" 4)"
}
echo "Rearranging frame CPU: Xvfb 1920x1080, openbox, medians of $RUNS runs, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u +%Y-%m-%d)"
report "drag across a page of 35 icons:" "$GUI_WORK/drag"
report "folder opening (3 per run):" "$GUI_WORK/folder"
report "wiggle of 35 icons (3 s):" "$GUI_WORK/wiggle"
echo "wiggle repaint per frame: $(column_median "$GUI_WORK/area" 1) pixels ($(column_median "$GUI_WORK/area" 2) % of the screen)"
