#!/usr/bin/env bash
# Rearranging for a long while with the real pointer: 150 random operations from a fixed seed —
# reorders within a page, drags that turn the page at the grid's edge, folders made by resting
# one application on another (dropped on the bubble or inside the opened folder), applications
# dropped into folders, dragged out of folders, and drags given up with Escape or by letting go
# outside the grids. Each operation is printed before it runs; the saved layout is checked after
# every few and at the end: every application exactly once, no placeholder, no empty page or
# folder.
#
# Replaying: every operation draws its random numbers from the seed and its own number only, so
#   SOAK_SEED=S SOAK_FROM=K SOAK_LAYOUT=FILE bash tests/gui/arranging_soak.sh
# runs operation K again on the layout it met (a failure keeps that layout and prints the line).
# (SOAK_PAGE, also printed, is the page that was on screen). SOAK_OPS sets the number of
# operations, SOAK_CHECK_EVERY how often the layout is checked.
#
# Environment: TILEBLOOM_BIN (the built programs), TILEBLOOM_BUILD (where a failure's layout goes).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
trap gui_cleanup EXIT

require_programs Xvfb openbox xdotool xprop
export PATH=$TILEBLOOM_BIN:$PATH
seed=${SOAK_SEED:-4711}
ops=${SOAK_OPS:-150}
from=${SOAK_FROM:-1}
check_every=${SOAK_CHECK_EVERY:-10}
keep=${TILEBLOOM_BUILD:-/tmp}
replay_layout=${SOAK_LAYOUT:+$(cd "$(dirname "$SOAK_LAYOUT")" && pwd)/$(basename "$SOAK_LAYOUT")}
use_private_home

# --- fixtures: two pages of made-up applications, a few of them games ----------------------------
fixture_icon_theme
fixture_ids=()
for first in Ambel Brisso Corvi Dulan Efter Fovra Gimbel Hollo Istra; do
    for second in pad tune view desk mark; do
        categories=Utility\;
        [ "$second" = tune ] && categories=Game\;
        add_fixture_app "org.example.$first$second" "$first$second" "$categories"
        fixture_ids+=("org.example.$first$second")
    done
done

op_line=""
op_number=0
shown_page=0
# A failure names the operation, keeps the layout it started from and says how to replay it.
soak_fail() {
    local kept=$keep/soak-layout-before-op-$op_number.json
    [ -f "$GUI_WORK/before-op.json" ] && cp "$GUI_WORK/before-op.json" "$kept"
    fail "$* — during: $op_line"$'\n'"replay: SOAK_SEED=$seed SOAK_FROM=$op_number SOAK_LAYOUT=$kept SOAK_PAGE=$shown_page bash $0"
}
# A step that fails outside the waits says where, with the replay line.
set -E
trap 'soak_fail "a step failed (line $LINENO: $BASH_COMMAND)"' ERR

# Like wait_until, but a timeout is a soak failure with its replay line.
await() {
    local seconds=$1 description=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || soak_fail "waited ${seconds} s for: $description (last state: $(launcher_state 2>&1 | tr '\n' ' '))"
        sleep 0.05
    done
}

# --- the saved layout ------------------------------------------------------------------------------
layout_fault() {
    local dump id count
    tilebloomctl validate "$(layout_file)" >/dev/null || { echo "the layout file does not decode"; return; }
    dump=$(layout_dump)
    for id in "${fixture_ids[@]}"; do
        count=$(grep -c "^ *App $id bundle=" <<<"$dump" || true)
        [ "$count" -eq 1 ] || { echo "$id is saved $count times"; return; }
    done
    count=$(grep -c "^ *App " <<<"$dump" || true)
    [ "$count" -eq "${#fixture_ids[@]}" ] || { echo "$count applications saved, not ${#fixture_ids[@]}"; return; }
    grep -q "placeholder" <<<"$dump" && { echo "a placeholder is saved"; return; }
    awk '/^Page / { if (open && !items) bad = "an empty page"; open = 1; items = 0; next }
         /^  / { items++ }
         /^  Folder / { if (folder && !inner) bad = "an empty folder"; folder = 1; inner = 0; next }
         /^  [A-Z]/ { if (folder && !inner) bad = "an empty folder"; folder = 0 }
         /^      App / { inner++ }
         /^      Folder / { bad = "a folder in a folder" }
         END { if (open && !items) bad = "an empty page"; if (folder && !inner) bad = "an empty folder"; if (bad) print bad }' <<<"$dump"
}
# The last change is saved half a second after it: waits for a layout without faults, then
# reports the fault that stayed.
settled_layout() {
    local deadline=$((SECONDS + 10))
    until no_layout_fault || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
    check_layout
}
check_layout() {
    local fault
    fault=$(layout_fault)
    [ -z "$fault" ] || soak_fail "after operation $op_number the saved layout has $fault:"$'\n'"$(layout_dump)"
}
saved_matches() { [ "$(saved_page_ids "$1")" = "$2" ]; }
# The page (from 0) and index of a root item in the saved layout, as "PAGE INDEX".
saved_place() {
    layout_dump | awk -v id="$1" '/^Page / { page++; i = 0; next } /^  [A-Z]/ { if ($2 == id) { print page - 1, i; exit } i++ }'
}
# The ids held by a saved folder, space-separated.
saved_folder_ids() {
    layout_dump | awk -v id="$1" '/^  [A-Z]/ { inside = ($1 == "Folder" && $2 == id); next } inside && /^      App / { printf "%s%s", sep, $2; sep = " " } END { print "" }'
}
# Predicates for `await`, which runs its command anew each time.
has_folder_of() { [ -n "$(folder_of "$1" "$2")" ]; }
is_saved() { [ -n "$(saved_place "$1")" ]; }
not() { ! "$@"; }
shown_order_is() { [ "$(cell_ids | tr '\n' ' ' | sed 's/ $//')" = "$1" ]; }
folder_saved_as_shown() { [ "$(saved_folder_ids "$1")" = "$(cell_ids | tr '\n' ' ' | sed 's/ $//')" ]; }
no_layout_fault() { [ -z "$(layout_fault)" ]; }
folder_holds() { [ "$(saved_folder_ids "$1")" = "$2" ]; }
# The newest folder holding both ids (the one a creation made), or nothing.
folder_of() {
    layout_dump | awk -v a="$1" -v b="$2" '/^  [A-Z]/ { f = ($1 == "Folder") ? $2 : ""; next } f && /^      App / { held[f] = held[f] " " $2 } END { for (f in held) if (held[f] == " " a " " b) print f }'
}

# --- the launcher's state --------------------------------------------------------------------------
page_now() { launcher_state | sed -n 's/^page=\([0-9]*\)\/.*/\1/p'; }
pages_now() { launcher_state | sed -n 's/^page=[0-9]*\/\([0-9]*\) .*/\1/p'; }
settled() { state_matches 'folder=- .*transition=idle .* drag=none '; }
# rnd N: R becomes a number in [0, N) from the operation's own generator (a plain LCG in this
# shell, so command substitutions, which reseed bash's RANDOM, cannot disturb the sequence).
rnd() {
    rng=$(((rng * 1103515245 + 12345) % 2147483648))
    R=$(((rng >> 8) % $1))
}

# Slot K of the main grid on any page: its icon centre, and the gap after it.
slot_x() { echo $((slot0_x + ($1 % cols) * pitch_x)); }
slot_y() { echo $((slot0_y + ($1 / cols) * pitch_y)); }
gap_x() { echo $(($(slot_x "$1") + pitch_x / 2)); }
# glide_to_place T: carries the dragged item to where it takes place T of a page that is not its
# own: the gap after slot T − 1, or left of the first slot for place 0.
glide_to_place() {
    if [ "$1" -eq 0 ]; then
        pointer_glide $((slot0_x - pitch_x / 2)) "$slot0_y" 4
    else
        pointer_glide "$(gap_x $(($1 - 1)))" "$(slot_y $(($1 - 1)))" 4
    fi
}

# Back to an idle launcher with no folder open, showing PAGE.
close_folder() {
    if ! state_matches 'folder=- '; then
        xdotool key Escape
        await 10 "the folder to close" state_matches 'folder=- .*transition=idle'
    fi
}
go_to_page() {
    close_folder
    [ "$(page_now)" = "$1" ] && return 0
    local dot
    dot=$(geometry_line | tr ' ' '\n' | awk -v k="$1" '/^dots=/ { on = 1; next } on && n++ == k { print; exit }' | tr ',' ' ')
    [ -n "$dot" ] || soak_fail "no page dot for page $1"
    xdotool mousemove $dot click 1
    await 10 "page $1 to be shown" state_matches "^page=$1/.*transition=idle"
}

# An item of the shown page at random: sets index and id; false on an empty page.
pick_item() {
    local all=()
    mapfile -t all < <(cell_ids)
    [ "${#all[@]}" -gt 0 ] || return 1
    rnd ${#all[@]}
    index=$R
    id=${all[$R]}
}

# --- operations ------------------------------------------------------------------------------------
op_reorder() {
    local page=$1 index id target n before=()
    go_to_page "$page"
    mapfile -t before < <(cell_ids)
    n=${#before[@]}
    [ "$n" -ge 3 ] || { op_line+=" (skipped: too few items)"; echo "$op_line"; return; }
    pick_item
    # A gap within a row (the start of a row lies in the grid's edge zone).
    rnd $((n - 1)); target=$((1 + R))
    while [ $((target % cols)) -eq 0 ]; do target=$((target - 1)); done
    [ "$target" -ge 1 ] || target=1
    local final=$((target > n - 1 ? n - 1 : target))
    op_line+=": reorder $id@$index -> $final"
    echo "$op_line"
    drag_begin "$(slot_x "$index")" "$(slot_y "$index")"
    pointer_glide "$(gap_x $((target - 1)))" "$(slot_y $((target - 1)))" 5
    await 10 "$id to take place $final" state_matches " hover=$final "
    drag_release
    local expected=("${before[@]:0:$index}" "${before[@]:$((index + 1))}")
    expected=("${expected[@]:0:$final}" "$id" "${expected[@]:$final}")
    await 10 "page $page saved as ${expected[*]}" saved_matches "$page" "${expected[*]}"
}

op_edge_turn() {
    local page=$1 pages index id direction edge_x target n
    go_to_page "$page"
    pages=$(pages_now)
    pick_item || { op_line+=" (skipped: empty page)"; echo "$op_line"; return; }
    # Past the last page a new one opens: a third of the turns there do that.
    rnd 3
    if [ "$page" -eq 0 ] || { [ "$page" -lt $((pages - 1)) ] && [ "$R" -eq 0 ]; } || [ "$R" -eq 2 ]; then
        direction=1
    else
        direction=-1
    fi
    if [ "$direction" -eq 1 ]; then edge_x=$((grid_x + grid_w - 40)); else edge_x=$((grid_x + 40)); fi
    local to=$((page + direction))
    op_line+=": edge turn $id@$index page $page -> $to"
    echo "$op_line"
    drag_begin "$(slot_x "$index")" "$(slot_y "$index")"
    pointer_glide "$edge_x" "$(slot_y "$index")" 5
    await 10 "the edge to turn to page $to" state_matches "^page=$to/.*transition=idle"
    n=$(geometry_field cells)
    rnd $((n + 1)); target=$R
    while [ "$target" -gt 0 ] && [ $((target % cols)) -eq 0 ]; do target=$((target - 1)); done
    glide_to_place "$target"
    await 10 "a place for $id on page $to" cell_position placeholder
    # The item lands where its placeholder stands: after the cell shown before it.
    local neighbour
    neighbour=$(cell_ids | awk '$0 == "placeholder" { print prev; exit } { prev = $0 }')
    drag_release
    await 10 "$id to be saved beside $neighbour" saved_after "$id" "$neighbour"
    [ "$to" -lt "$pages" ] || op_line+=" (new page)"
}
# ID is saved right after NEIGHBOUR on the same page (first on its page without one).
saved_after() {
    layout_dump | awk -v id="$1" -v before="$2" '/^Page / { prev = ""; next } /^  [A-Z]/ { if ($2 == id) { ok = (prev == before) } prev = $2 } END { exit !ok }'
}

op_make_folder() {
    local page=$1 on_bubble=$2 all=() apps=() i a b
    go_to_page "$page"
    mapfile -t all < <(cell_ids)
    for i in "${!all[@]}"; do [[ ${all[$i]} == org.example.* ]] && apps+=("$i"); done
    [ "${#apps[@]}" -ge 2 ] || { op_line+=" (skipped: fewer than two applications)"; echo "$op_line"; return; }
    rnd ${#apps[@]}
    a=${apps[$R]}
    b=$a
    while [ "$b" = "$a" ]; do rnd ${#apps[@]}; b=${apps[$R]}; done
    local dragged=${all[$a]} target=${all[$b]}
    op_line+=": folder $dragged@$a onto $target@$b ($([ "$on_bubble" = yes ] && echo dropped on the bubble || echo dropped inside))"
    echo "$op_line"
    drag_begin "$(slot_x "$a")" "$(slot_y "$a")"
    glide_onto "$target"
    if [ "$on_bubble" = yes ]; then
        await 10 "the bubble to hold on $target" state_matches " bubble=holding hovering=$target "
        drag_release
    else
        await 10 "the folder made with $target to open for the drag" state_matches ' grid=folder .* drag=moving .* detached=yes '
        read -r fx fy <<<"$(cell_position "$target")"
        read -r px _ <<<"$(geometry_field pitch | tr ',' ' ')"
        pointer_glide $((fx + px / 2)) "$fy" 3
        await 10 "a place for $dragged in the new folder" cell_position placeholder
        drag_release
    fi
    await 10 "a folder of $target and $dragged to be saved" has_folder_of "$target" "$dragged"
}

op_into_folder() {
    local page=$1 all=() folders=() apps=() i
    go_to_page "$page"
    mapfile -t all < <(cell_ids)
    for i in "${!all[@]}"; do
        if [[ ${all[$i]} == org.example.* ]]; then apps+=("$i"); else folders+=("$i"); fi
    done
    [ "${#folders[@]}" -ge 1 ] && [ "${#apps[@]}" -ge 1 ] || { op_line+=" (skipped: no folder and application here)"; echo "$op_line"; return; }
    rnd ${#apps[@]}
    local a=${apps[$R]}
    rnd ${#folders[@]}
    local f=${folders[$R]}
    local dragged=${all[$a]} folder=${all[$f]} before
    before=$(saved_folder_ids "$folder")
    op_line+=": into folder $dragged@$a -> $folder@$f"
    echo "$op_line"
    drag_begin "$(slot_x "$a")" "$(slot_y "$a")"
    glide_onto "$folder"
    await 10 "the folder $folder to open for the drag" state_matches " folder=$folder .* grid=folder .* drag=moving "
    # After the folder's last icon (on its first page): the gap after it, or its first slot.
    local last
    last=$(cell_ids | grep -v '^placeholder$' | tail -n 1)
    read -r lx ly <<<"$(cell_position "$last")"
    read -r px _ <<<"$(geometry_field pitch | tr ',' ' ')"
    pointer_glide $((lx + px / 2)) "$ly" 3
    await 10 "a place for $dragged in $folder" cell_position placeholder
    drag_release
    await 10 "$dragged to be saved in $folder" folder_saved_as_shown "$folder"
    xdotool key Escape
    await 10 "the folder to close" settled
}

op_out_of_folder() {
    local page=$1 all=() folders=() i
    go_to_page "$page"
    mapfile -t all < <(cell_ids)
    for i in "${!all[@]}"; do [[ ${all[$i]} == org.example.* ]] || folders+=("$i"); done
    [ "${#folders[@]}" -ge 1 ] || { op_line+=" (skipped: no folder here)"; echo "$op_line"; return; }
    rnd ${#folders[@]}
    local f=${folders[$R]}
    local folder=${all[$f]}
    xdotool mousemove "$(slot_x "$f")" "$(slot_y "$f")" click 1
    await 10 "the folder $folder to open" state_matches " folder=$folder .* animating=no"
    local inside=() index
    mapfile -t inside < <(cell_ids)
    rnd ${#inside[@]}
    index=$R
    local id=${inside[$index]} remaining
    remaining=$(saved_folder_ids "$folder" | tr ' ' '\n' | { grep -vx "$id" || true; } | tr '\n' ' ' | sed 's/ $//')
    op_line+=": out of folder $id@$index from $folder@$f"
    echo "$op_line"
    read -r ax ay <<<"$(cell_position "$id")"
    read -r fgx fgy _ fgh <<<"$(geometry_field gridRect | tr ',' ' ')"
    drag_begin "$ax" "$ay"
    # Left of the folder's panel, over the launcher: outside the folder's grid.
    pointer_glide $((fgx / 2)) $((fgy + fgh / 2)) 5
    await 10 "the folder to close after $id left it" state_matches ' folder=- .* grid=main .* detached=yes '
    local n target
    n=$(geometry_field cells)
    rnd $((n + 1)); target=$R
    while [ "$target" -gt 0 ] && [ $((target % cols)) -eq 0 ]; do target=$((target - 1)); done
    glide_to_place "$target"
    await 10 "a place for $id in the main grid" cell_position placeholder
    drag_release
    await 10 "$id to be saved on a page" is_saved "$id"
    if [ -z "$remaining" ]; then
        await 10 "the emptied folder $folder to be removed" not is_saved "$folder"
    else
        await 10 "$folder to keep $remaining" folder_holds "$folder" "$remaining"
    fi
}

op_cancel() {
    local page=$1 how=$2 before=() index id n target
    go_to_page "$page"
    mapfile -t before < <(cell_ids)
    n=${#before[@]}
    [ "$n" -ge 2 ] || { op_line+=" (skipped: too few items)"; echo "$op_line"; return; }
    pick_item
    rnd $((n - 1)); target=$((1 + R))
    while [ $((target % cols)) -eq 0 ]; do target=$((target - 1)); done
    [ "$target" -ge 1 ] || target=1
    op_line+=": cancel ($how) $id@$index after a move to $target"
    echo "$op_line"
    local saved_before
    saved_before=$(saved_page_ids "$page")
    drag_begin "$(slot_x "$index")" "$(slot_y "$index")"
    pointer_glide "$(gap_x $((target - 1)))" "$(slot_y $((target - 1)))" 4
    local final=$((target > n - 1 ? n - 1 : target))
    await 10 "$id to take place $final" state_matches " hover=$final "
    if [ "$how" = escape ]; then
        xdotool key Escape
        await 10 "Escape to end the drag" state_matches ' drag=none '
        xdotool mouseup 1
    else
        # Below the grid, between it and the page dots: outside both grids.
        pointer_glide "$(slot_x "$index")" $((grid_y + grid_h + 20)) 4
        drag_release
    fi
    await 10 "the order from before the drag to come back" shown_order_is "${before[*]}"
    await 10 "page $page to stay saved as it was" saved_matches "$page" "$saved_before"
}

# --- the run ---------------------------------------------------------------------------------------
if [ -n "$replay_layout" ]; then
    mkdir -p "$(dirname "$(layout_file)")"
    cp "$replay_layout" "$(layout_file)"
fi
start_display
start_tilebloom --show
wait_until 30 "the launcher shown with every icon of its page painted" shown_and_painted
wait_until 10 "the first start to save the layout" test -s "$(layout_file)"
wait_until 10 "the launcher to settle" settled
op_line="start"
check_layout

# The main grid's slots are where they are on every page: slot 0 and the steps from it.
go_to_page 0
read -r slot0_x slot0_y <<<"$(cell_position "$(cell_ids | head -n 1)")"
read -r pitch_x pitch_y <<<"$(geometry_field pitch | tr ',' ' ')"
cols=$(geometry_field cols)
read -r grid_x grid_y grid_w grid_h <<<"$(geometry_field gridRect | tr ',' ' ')"

go_to_page "${SOAK_PAGE:-0}"
started=$SECONDS
for ((op_number = from; op_number <= ops; op_number++)); do
    rng=$(((seed * 7919 + op_number * 104729) % 2147483648))
    # Each operation starts from the main grid: what it meets is the layout and the page shown.
    close_folder
    shown_page=$(page_now)
    cp "$(layout_file)" "$GUI_WORK/before-op.json"
    # Mostly the page on screen (turning costs time), else any.
    rnd 3
    if [ "$R" -gt 0 ] && [ "$(geometry_field cells)" -gt 0 ] 2>/dev/null; then
        page=$(page_now)
    else
        rnd "$(pages_now)"
        page=$R
    fi
    rnd 20
    kind=$R
    op_line="op $op_number/$ops seed=$seed"
    case $kind in
        0 | 1 | 2 | 3 | 4 | 5) op_reorder "$page" ;;
        6 | 7 | 8) op_edge_turn "$page" ;;
        9 | 10) op_make_folder "$page" yes ;;
        11 | 12) op_make_folder "$page" no ;;
        13) op_into_folder "$page" ;;
        14 | 15 | 16) op_out_of_folder "$page" ;;
        17) op_cancel "$page" escape ;;
        *) op_cancel "$page" outside ;;
    esac
    await 10 "the launcher to settle after the operation" state_matches 'transition=idle .* drag=none '
    if [ $((op_number % check_every)) -eq 0 ]; then
        settled_layout
        echo "layout checked after operation $op_number ($((SECONDS - started)) s)"
    fi
done
op_number=$((ops))
op_line="the end"
settled_layout
tilebloom --quit
wait_until 10 "Tilebloom to end after --quit" has_ended "$TILEBLOOM_PID"
check_layout
echo "ok: arranging_soak ($((ops - from + 1)) operations, seed $seed, $((SECONDS - started)) s)"
