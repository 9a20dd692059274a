#!/usr/bin/env bash
# Rearranging with the real pointer, on a virtual display with a window manager: an icon dragged
# to another place lands there in the saved layout; an icon held over another until the bubble
# has faded and dropped makes a folder of both, named after the first one's category; the open
# folder's title renamed in place is saved; dragging the folder's icons out removes the folder.
# Every application stays in the layout exactly once throughout.
#
# Environment: TILEBLOOM_BIN (the built programs), TILEBLOOM_BUILD (where the screenshots go).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
trap gui_cleanup EXIT

require_programs Xvfb openbox xdotool xprop import convert
export PATH=$TILEBLOOM_BIN:$PATH
use_private_home
shots=${TILEBLOOM_BUILD:-$GUI_WORK}

# --- fixtures: one page of made-up applications; Pinwheel is a game -----------------------------
fixture_icon_theme
fixture_ids=()
for name in Ambel Brisso Corvi Pinwheel Dulan Efter Fovra Gimbel Hollo Istra Jorret Kelpin Lumo Marrow; do
    categories=Utility\;
    [ "$name" = Pinwheel ] && categories=Game\;
    add_fixture_app "org.example.$name" "$name" "$categories"
    fixture_ids+=("org.example.$name")
done

# Each application once in the saved layout, and nothing else but folders and pages.
every_app_once() {
    local dump id count
    dump=$(layout_dump) || fail "the saved layout cannot be read"
    for id in "${fixture_ids[@]}"; do
        count=$(grep -c "^ *App $id bundle=" <<<"$dump" || true)
        [ "$count" -eq 1 ] || fail "$id is in the saved layout $count times after $1:"$'\n'"$dump"
    done
    if grep -q "placeholder" <<<"$dump"; then
        fail "a placeholder was saved after $1"
    fi
}
page_is() { [ "$(saved_page_ids 0)" = "$1" ]; }
# folder_titled TITLE ID…: the saved layout has a folder with this title holding exactly these ids.
folder_titled() {
    local title=$1
    shift
    local held
    held=$(layout_dump | awk -v t="title=$title" '
        /^  Folder / { inside = (substr($0, index($0, "title=")) == t) ; next }
        /^  [A-Z]/ { inside = 0 }
        inside && /^      App / { printf "%s ", $2 }')
    [ "$held" = "$* " ]
}
no_folder() { ! layout_dump | grep -q '^  Folder '; }
on_first_page() { layout_dump | awk -v id="$1" '/^Page / { page++ } page == 1 && $1 == "App" && $2 == id && /^  App/ { found = 1 } END { exit !found }'; }

start_display
start_tilebloom --show
wait_until 30 "the launcher shown with every icon of its page painted" shown_and_painted
wait_until 10 "the first start to save the layout" test -s "$(layout_file)"
wait_until 10 "the launcher to settle" state_matches 'transition=idle .* drag=none .* animating=no'
mapfile -t ids < <(cell_ids)
[ "${#ids[@]}" -eq "${#fixture_ids[@]}" ] || fail "expected ${#fixture_ids[@]} cells, got: $(geometry_line)"
page_is "${ids[*]}" || fail "the saved page ($(saved_page_ids 0)) is not the shown one (${ids[*]})"

# --- a drag to a gap moves the icon there --------------------------------------------------------
read -r pitch_x _ <<<"$(geometry_field pitch | tr ',' ' ')"
read -r x1 y1 <<<"$(cell_position "${ids[1]}")"
read -r x4 y4 <<<"$(cell_position "${ids[4]}")"
drag_begin "$x1" "$y1"
pointer_glide $((x4 + pitch_x / 2)) "$y4" 6
wait_until 10 "the dragged icon to move into the gap after the fifth" state_matches ' hover=5 '
wait_until 10 "the icons to finish making room" state_matches ' drag=moving .* animating=no'
import -window root "$shots/gui-drag.png"
drag_release
expected=("${ids[0]}" "${ids[2]}" "${ids[3]}" "${ids[4]}" "${ids[5]}" "${ids[1]}" "${ids[@]:6}")
wait_until 10 "the saved layout to have ${ids[1]} sixth" page_is "${expected[*]}"
every_app_once "a reorder"
ids=("${expected[@]}")

# --- holding an icon on another until the bubble has faded, then dropping, makes a folder ---------
target=org.example.Pinwheel
dragged=org.example.Marrow
read -r dx dy <<<"$(cell_position "$dragged")"
drag_begin "$dx" "$dy"
glide_onto "$target"
wait_until 10 "the bubble to grow on $target" state_matches " bubble=growing hovering=$target "
wait_until 10 "the bubble to hold" state_matches ' bubble=holding .* animating=no'
import -window root "$shots/gui-bubble.png"
wait_until 10 "the folder to open for the drag after the bubble faded" state_matches ' grid=folder .* drag=moving .* detached=yes '
# Into the gap after the target, the folder's only icon: the dragged icon's place shows there.
read -r fx fy <<<"$(cell_position "$target")"
read -r pitch_x _ <<<"$(geometry_field pitch | tr ',' ' ')"
pointer_glide $((fx + pitch_x / 2)) "$fy" 4
wait_until 10 "a place for the dragged icon in the new folder" cell_position placeholder
drag_release
wait_until 10 "a folder named Games holding both to be saved" folder_titled Games "$target" "$dragged"
every_app_once "making a folder"
state_matches ' folder=[^-]' || fail "the folder did not stay open after the drop: $(launcher_state)"
folder_id=$(launcher_state | sed -n 's/.* folder=\([^ ]*\) .*/\1/p')
wait_until 10 "the open folder to hold still" state_matches 'animating=no'
import -window root "$shots/gui-folder-panel.png"

# --- renaming the open folder in place ------------------------------------------------------------
read -r title_x title_y <<<"$(geometry_field title | tr ',' ' ')"
xdotool mousemove "$title_x" "$title_y" click 1
xdotool key ctrl+a
xdotool type --delay 40 "Arcade Corner"
xdotool key Return
wait_until 10 "the new name to be saved" folder_titled "Arcade Corner" "$target" "$dragged"
state_matches " folder=$folder_id " || fail "renaming closed the folder: $(launcher_state)"

# --- dragging the folder's icons out removes it ---------------------------------------------------
read -r gx gy gw gh <<<"$(geometry_field gridRect | tr ',' ' ')"
for app in "$target" "$dragged"; do
    if state_matches ' folder=- '; then
        read -r cx cy <<<"$(cell_position "$folder_id")"
        xdotool mousemove "$cx" "$cy" click 1
        wait_until 10 "a click to open the folder again" state_matches " folder=$folder_id .* animating=no"
    fi
    wait_until 10 "the folder to show $app" cell_position "$app"
    read -r ax ay <<<"$(cell_position "$app")"
    drag_begin "$ax" "$ay"
    # Below the folder's panel and left of it: outside its grid, over the launcher.
    pointer_glide $((gx / 2)) $((gy + gh / 2)) 6
    wait_until 10 "the folder to close after $app left it" state_matches ' folder=- .* grid=main .* detached=yes '
    read -r mx my <<<"$(cell_position "${ids[0]}")"
    read -r pitch_x _ <<<"$(geometry_field pitch | tr ',' ' ')"
    pointer_glide $((mx + pitch_x / 2)) "$my" 4
    wait_until 10 "a place for $app in the main grid" cell_position placeholder
    drag_release
    wait_until 10 "$app to be saved on the first page" on_first_page "$app"
    every_app_once "dragging $app out of the folder"
done
wait_until 10 "the emptied folder to leave the saved layout" no_folder
state_matches ' folder=- ' || fail "a folder is still open: $(launcher_state)"

for shot in gui-drag gui-bubble gui-folder-panel; do
    not_blank "$shots/$shot.png" || fail "the screenshot $shots/$shot.png is one flat colour"
done
echo "screenshots: $shots/gui-drag.png $shots/gui-bubble.png $shots/gui-folder-panel.png"

tilebloom --quit
wait_until 10 "Tilebloom to end after --quit" has_ended "$TILEBLOOM_PID"
every_app_once "quitting"
echo "ok: arranging"
