#!/usr/bin/env bash
# The settings window as a person uses it, on a virtual display with a window manager:
# `tilebloom --settings` with nothing running opens the settings (not the launcher); each pane is
# chosen in the sidebar and photographed; choosing the 7 x 8 grid repaginates the launcher; a click
# on a hot corner is written to the settings file; Reset, confirmed, rebuilds the layout and says
# so; Import with no legacy database offers a file, and a file that is no layout fails with its
# reason; a shortcut typed into a recorder is stored. Then the panes again under a dark palette.
#
# Environment: TILEBLOOM_BIN (the built programs), TILEBLOOM_BUILD (where the screenshots go:
# gui-settings-<pane>[-dark].png).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
trap gui_cleanup EXIT

require_programs Xvfb openbox xdotool xprop import convert compare
export PATH=$TILEBLOOM_BIN:$PATH
use_private_home
shots=${TILEBLOOM_BUILD:-$GUI_WORK}
settings_file=$XDG_CONFIG_HOME/Tilebloom/defaults.json

# --- fixtures: 40 made-up applications, two pages of the default 5 × 7 grid, one of 7 × 8 -------------
apps=$XDG_DATA_HOME/applications
for first in Ambel Brisso Corvi Dulan Efter Fovra Gimbel Hollo; do
    for second in mail desk view tune chart; do
        cat >"$apps/org.example.$first$second.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=$first$second
Exec=true
Categories=Utility;
EOF
    done
done
# A file that is neither a layout nor a launcher database, for the import to refuse.
printf 'shopping list\n- pears\n' >"$HOME/notes.txt"

# --- helpers ------------------------------------------------------------------------------------------
settings_window() { xdotool search --onlyvisible --name '^Settings$' | head -n 1; }
window_with_name() { xdotool search --onlyvisible --name "$1" >/dev/null; }
our_windows() { { xdotool search --onlyvisible --class 'ilebloom' 2>/dev/null || true; } | wc -l; }
active_window_is() { xdotool getwindowfocus getwindowname 2>/dev/null | grep -Eq "$1"; }

# The settings window's position: sets WX, WY (its top-left corner on the screen).
locate_settings() {
    local id
    id=$(settings_window)
    [ -n "$id" ] || fail "no visible window named Settings"
    # The client area's own corner: under a window manager the frame and title bar lie around it,
    # and xwininfo says where the client itself is on the screen.
    WX=$(xwininfo -id "$id" | sed -n 's/^ *Absolute upper-left X: *//p')
    WY=$(xwininfo -id "$id" | sed -n 's/^ *Absolute upper-left Y: *//p')
}

# Clicks at X,Y inside the settings window.
click_in_settings() {
    xdotool mousemove $((WX + $1)) $((WY + $2)) click 1
}

# Sidebar rows are 36 px high, 4 px apart, the first 12 px below the top.
choose_section() {
    local index=$1 name=$2
    click_in_settings 100 $((12 + 18 + index * 40))
    wait_until 10 "the $name pane to show" state_matches "settings=shown pane=$name"
}

# Photographs the settings window once two pictures in a row are the same (the about pane's
# entrance has ended, the pane is fully drawn).
photograph_settings() {
    local file=$1 previous=$GUI_WORK/previous.png
    local id
    id=$(settings_window)
    import -window "$id" "$previous"
    local deadline=$((SECONDS + 10))
    while :; do
        import -window "$id" "$file"
        if [ "$(compare -metric AE "$previous" "$file" null: 2>&1 || true)" = "0" ]; then
            break
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "the settings window did not settle for a picture"
        cp "$file" "$previous"
    done
    not_blank "$file" || fail "the picture $file is one flat colour"
    echo "screenshot: $file"
}

# The settings file holds KEY with the number VALUE.
setting_is() { grep -Eq "\"$1\": *$2([,} ]|\$)" "$settings_file"; }

# --- --settings with nothing running opens the settings, not the launcher ------------------------------
start_display
start_tilebloom --settings
started=$EPOCHREALTIME
wait_until 30 "the settings window to open" state_matches 'window=hidden .*settings=shown pane=general'
wait_until 10 "the settings window to be mapped" settings_window
awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "settings window on screen %.2f s after the start\n", b - a }'
locate_settings
photograph_settings "$shots/gui-settings-general.png"

# A hot corner click is stored at once. The selector sits at the right end of its row, 40 px in
# from the window's right edge; its screen picture is the one strongly blue thing in that column,
# and the top-left corner's square begins at the picture's top-left corner.
selector_x=$(( $(xdotool getwindowgeometry --shell "$(settings_window)" | sed -n 's/^WIDTH=//p') - 40 - 150 ))
convert "$shots/gui-settings-general.png" -crop "1x600+$((selector_x + 75))+0" txt:- >"$GUI_WORK/column.txt"
picture_top=$(awk -F'[,:() ]+' '/^0,/ && $3 < 100 && $5 > 200 { print $2; exit }' "$GUI_WORK/column.txt")
[ -n "$picture_top" ] || fail "no hot-corner selector in the general pane's picture"
click_in_settings $((selector_x + 17 + 12)) $((picture_top + 12))
wait_until 10 "the top-left hot corner to be stored" setting_is tilebloom.hotCorners 1
photograph_settings "$shots/gui-settings-general-corner.png"

# --- the panes ----------------------------------------------------------------------------------------
choose_section 1 layout
photograph_settings "$shots/gui-settings-layout.png"
choose_section 2 shortcuts
photograph_settings "$shots/gui-settings-shortcuts.png"
choose_section 3 about
photograph_settings "$shots/gui-settings-about.png"
choose_section 0 general

# --- the grid: 7 × 8 holds all 40 applications on one page ---------------------------------------------
tilebloom --show
wait_until 30 "the launcher with two pages of the 5 x 7 grid" state_matches 'window=shown .*'
state_matches 'page=0/2 ' || fail "expected two pages before the grid changes, got: $(launcher_state)"
tilebloom --settings
wait_until 10 "the launcher to hide for the settings" state_matches 'window=hidden .*settings=shown'
choose_section 1 layout
# The grid pop-up is the first row's control; the keyboard picks "7 x 8" (index 10) from "5 x 7".
windows_before=$(our_windows)
click_in_settings $(( $(xdotool getwindowgeometry --shell "$(settings_window)" | sed -n 's/^WIDTH=//p') - 70 )) 71
wait_until 10 "the grid pop-up to open" test "$(our_windows)" -gt "$windows_before"
for _ in 1 2 3 4 5 6 7 8 9; do xdotool key Down; done
xdotool key Return
wait_until 10 "7 rows to be stored" setting_is tilebloom.rows 7
wait_until 10 "8 columns to be stored" setting_is tilebloom.columns 8
tilebloom --show
wait_until 30 "the launcher on one page of the 7 x 8 grid" state_matches 'page=0/1 .*window=shown'
tilebloom --settings
wait_until 10 "the settings back in front" state_matches 'window=hidden .*settings=shown pane=layout'

# --- Reset, confirmed --------------------------------------------------------------------------------
click_in_settings $(( $(xdotool getwindowgeometry --shell "$(settings_window)" | sed -n 's/^WIDTH=//p') - 82 )) 118
wait_until 10 "the question before the reset to take the keyboard" active_window_is '^Reset Layout$'
xdotool key Return
wait_until 20 "the reset to report success" active_window_is '^Reset Successful$'
import -window root "$shots/gui-settings-reset.png"
xdotool key Return
wait_until 10 "the success alert to close" bash -c '! xdotool search --onlyvisible --name "^Reset Successful$"'

# --- Import with no legacy database: a file is offered; notes are refused -------------------------------
click_in_settings $(( $(xdotool getwindowgeometry --shell "$(settings_window)" | sed -n 's/^WIDTH=//p') - 82 )) 165
wait_until 10 "the question before the import to take the keyboard" active_window_is '^Import Layout$'
xdotool key Return
wait_until 10 "the file chooser" window_with_name '^Choose a Layout to Import$'
wait_until 10 "the file chooser to take the keyboard" active_window_is '^Choose a Layout to Import$'
# The chooser opens in the home folder. Return may first take the name completion's proposal
# and leave the chooser open, so it is pressed again while the chooser keeps the keyboard.
xdotool type --delay 20 "notes.txt"
deadline=$((SECONDS + 20))
until active_window_is '^Import Failed$'; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the import of notes.txt did not fail (or the chooser stayed)"
    if active_window_is '^Choose a Layout to Import$'; then
        xdotool key Return
        # Up to a second for the chooser to let go, checked every tenth.
        for _ in $(seq 10); do
            active_window_is '^Choose a Layout to Import$' || break
            sleep 0.1
        done
    fi
done
import -window root "$shots/gui-settings-import-failed.png"
xdotool key Return

# --- a recorded shortcut is stored under its name ----------------------------------------------------------
choose_section 2 shortcuts
click_in_settings $(( $(xdotool getwindowgeometry --shell "$(settings_window)" | sed -n 's/^WIDTH=//p') - 110 )) 71
xdotool key ctrl+alt+t
wait_until 10 "the recorded shortcut to be stored" grep -q '"shortcuts.toggleLauncher": *"Ctrl+Alt+T"' "$settings_file"

# --- dark -----------------------------------------------------------------------------------------------
tilebloom --quit
wait_until 10 "Tilebloom to end after --quit" has_ended "$TILEBLOOM_PID"
TILEBLOOM_PALETTE=dark QT_STYLE_OVERRIDE=Fusion start_tilebloom --settings
wait_until 30 "the dark settings window to open" state_matches 'settings=shown pane=general'
wait_until 10 "the dark settings window to be mapped" settings_window
locate_settings
photograph_settings "$shots/gui-settings-general-dark.png"
choose_section 1 layout
photograph_settings "$shots/gui-settings-layout-dark.png"
choose_section 2 shortcuts
photograph_settings "$shots/gui-settings-shortcuts-dark.png"
choose_section 3 about
photograph_settings "$shots/gui-settings-about-dark.png"

tilebloom --quit
wait_until 10 "Tilebloom to end after --quit" has_ended "$TILEBLOOM_PID"
echo "ok: settings"
