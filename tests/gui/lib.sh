# Helpers for the GUI checks: a private virtual display with a window manager, a private home,
# and waiting on `tilebloom --state` with deadlines. Sourced by each check; every helper that
# fails prints why and exits 1. Processes started here are stopped by their ids on exit.

GUI_PIDS=()
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/window-manager-ready.sh"

gui_cleanup() {
    local pid
    for pid in "${GUI_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${GUI_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    [ -n "${GUI_WORK:-}" ] && rm -rf "$GUI_WORK"
}

fail() {
    echo "FAILED: $*" >&2
    if [ -n "${TILEBLOOM_LOG:-}" ] && [ -f "$TILEBLOOM_LOG" ]; then
        echo "--- last lines of the program's output:" >&2
        tail -n 20 "$TILEBLOOM_LOG" >&2
    fi
    exit 1
}

# wait_until SECONDS DESCRIPTION COMMAND...: runs COMMAND every 0.1 s until it succeeds; fails
# naming DESCRIPTION once SECONDS have passed.
wait_until() {
    local seconds=$1 description=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            fail "waited ${seconds} s for: $description (last state: $(launcher_state 2>&1 | tr '\n' ' '))"
        fi
        sleep 0.1
    done
}

# A private home, configuration, data, cache and runtime folder, so the check neither reads nor
# changes the user's own launcher, and a `tilebloom` already running for this user is not found.
use_private_home() {
    GUI_WORK=$(mktemp -d)
    export HOME=$GUI_WORK/home
    export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
    export XDG_DATA_DIRS=$GUI_WORK/usr/share XDG_RUNTIME_DIR=$GUI_WORK/runtime XDG_CURRENT_DESKTOP=
    mkdir -p "$HOME" "$XDG_DATA_HOME/applications" "$XDG_DATA_DIRS" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    export LC_ALL=C.UTF-8
    unset QT_QPA_PLATFORM
}

# A settings file that says the first-run introduction was completed, so a plain start shows the
# launcher. Every check but the introduction's own writes it after use_private_home.
onboarding_completed() {
    mkdir -p "$XDG_CONFIG_HOME/Tilebloom"
    printf '{\n    "tilebloom.hasCompletedOnboarding": true\n}\n' >"$XDG_CONFIG_HOME/Tilebloom/defaults.json"
}

# Starts Xvfb on a free display (it says which) and openbox on it; exports DISPLAY.
start_display() {
    require_programs Xvfb openbox xprop xdotool xmessage
    local size=${1:-1920x1080x24}
    local numberFile=$GUI_WORK/display-number
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$numberFile" 2>"$GUI_WORK/xvfb.log" &
    GUI_PIDS+=($!)
    wait_until 20 "the virtual display to start" test -s "$numberFile"
    export DISPLAY=:$(cat "$numberFile")
    # openbox finds its theme among the system's data folders (the checks' private data folder
    # has none); without a theme it manages no window, and the checks would run without one.
    XDG_DATA_DIRS=$XDG_DATA_DIRS:/usr/local/share:/usr/share openbox --sm-disable >"$GUI_WORK/openbox.log" 2>&1 &
    GUI_PIDS+=($!)
    wait_until 20 "the window manager to take the display" xprop -root -notype _NET_SUPPORTING_WM_CHECK
    wait_until 20 "the window manager to manage windows" window_manager_ready
}


launcher_state() { tilebloom --state; }

# The launcher's state matches the extended regular expression.
state_matches() { launcher_state 2>/dev/null | tr '\n' ' ' | grep -Eq -- "$1"; }

# The window is shown and every icon cell of the shown page has its icon painted.
shown_and_painted() {
    local state painted cells
    state=$(launcher_state 2>/dev/null) || return 1
    [[ $state =~ window=shown\ icons=([0-9]+)/([0-9]+) ]] || return 1
    painted=${BASH_REMATCH[1]} cells=${BASH_REMATCH[2]}
    [ "$cells" -gt 0 ] && [ "$painted" -eq "$cells" ]
}

# Starts `tilebloom ARGS…` in the background, output to $TILEBLOOM_LOG; TILEBLOOM_PID is its id.
start_tilebloom() {
    TILEBLOOM_LOG=$GUI_WORK/tilebloom.log
    tilebloom "$@" >"$TILEBLOOM_LOG" 2>&1 &
    TILEBLOOM_PID=$!
    GUI_PIDS+=("$TILEBLOOM_PID")
}

# The process has ended (gone, or a zombie waiting for its parent to collect its status).
has_ended() { [ ! -e "/proc/$1" ] || grep -q '^[0-9]* (.*) Z' "/proc/$1/stat"; }

# A picture that is not one flat colour (a blank or black screen is one).
not_blank() {
    local deviation
    deviation=$(convert "$1" -colorspace Gray -format '%[fx:standard_deviation]' info:) || return 1
    awk -v d="$deviation" 'BEGIN { exit !(d > 0.01) }'
}

require_programs() {
    local program
    for program in "$@"; do
        if ! command -v "$program" >/dev/null; then
            echo "skipped: $program is not installed (scripts/install-deps.sh installs it)"
            exit 77
        fi
    done
}

# --- rearranging: where things are on screen, and dragging with the real pointer ----------------
# `tilebloom --state` has a line beginning "cells=": the shown grid's cells as ID@X,Y (icon
# centres in screen pixels while the window covers the screen at scale 1), then NAME=VALUE
# fields (grid, gridRect, cols, pitch, dots, panel, title, drag, dragged, hover, detached, bubble,
# hovering, folderExit, animating).

geometry_line() { launcher_state 2>/dev/null | grep -m1 '^cells='; }

# geometry_field NAME: the value of NAME=… on that line.
geometry_field() { geometry_line | tr ' ' '\n' | sed -n "s/^$1=//p" | head -n 1; }

# The ids of the shown cells, one a line, in the grid's order.
cell_ids() { geometry_line | tr ' ' '\n' | awk -F'@' 'NR == 1 { split($0, c, "="); n = c[2]; next } NR <= n + 1 { print $1 }'; }

# cell_position ID: "X Y" of the cell's icon centre; fails when the id is not shown.
cell_position() {
    local found
    found=$(geometry_line | tr ' ' '\n' | awk -F'@' -v id="$1" '$1 == id && NF == 2 { split($2, a, ","); print a[1], a[2]; exit }')
    [ -n "$found" ] || return 1
    echo "$found"
}

# The pointer's position as "X Y".
pointer_position() { xdotool getmouselocation | sed -n 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/p'; }

# pointer_glide X Y [STEPS]: moves the pointer to X,Y in a few straight steps (a held button
# stays held), as a hand drags.
pointer_glide() {
    local x=$1 y=$2 steps=${3:-5} from i
    from=($(pointer_position))
    for ((i = 1; i <= steps; i++)); do
        xdotool mousemove $((from[0] + (x - from[0]) * i / steps)) $((from[1] + (y - from[1]) * i / steps))
    done
}

# pointer_settle: the last small movement of a hand coming to rest where it is. The hover that
# makes folders starts again only on a movement, and X sends none while the pointer is still.
pointer_settle() { xdotool mousemove_relative -- 1 0; }

# glide_onto ID: carries the dragged item onto the icon of ID and rests there. Crossing a gap on
# the way can move the icons aside, so the pointer follows its target before it settles.
glide_onto() {
    local x y
    read -r x y <<<"$(cell_position "$1")" || return 1
    pointer_glide "$x" "$y" 6
    read -r x y <<<"$(cell_position "$1")" || return 1
    pointer_glide "$x" "$y" 2
    pointer_settle
}

# drag_begin X Y: presses at X,Y and moves beyond the desktop's drag distance (10 pixels by
# default), which makes the press an item drag; waits until the launcher carries the item.
drag_begin() {
    xdotool mousemove "$1" "$2" mousedown 1
    xdotool mousemove $(($1 + 6)) "$2" mousemove $(($1 + 12)) $(($2 + 2)) mousemove $(($1 + 16)) $(($2 + 3))
    wait_until 10 "a press at $1,$2 to become an item drag" state_matches ' drag=moving '
}

# drag_release: lets go of the button and waits until the drag has ended.
drag_release() {
    xdotool mouseup 1
    wait_until 10 "the item drag to end after the release" state_matches ' drag=none '
}

# layout_dump: the saved layout file as `tilebloomctl dump` prints it.
layout_file() { echo "$XDG_DATA_HOME/Tilebloom/tilebloom_data.json"; }
layout_dump() { tilebloomctl dump --layout "$(layout_file)"; }

# saved_page_ids PAGE: the ids of the applications and folders directly on root page PAGE (from
# 0) of the saved layout, space-separated.
saved_page_ids() {
    layout_dump | awk -v want="$1" '
        /^Page / { page++ }
        page == want + 1 && /^  (App|Folder) / { printf "%s%s", sep, $2; sep = " " }
        END { print "" }'
}

# A private icon theme for fixture applications: call once after use_private_home.
fixture_icon_theme() {
    FIXTURE_ICONS=$XDG_DATA_HOME/icons/hicolor
    FIXTURE_COUNT=0
    mkdir -p "$FIXTURE_ICONS/scalable/apps"
    printf '[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n[scalable/apps]\nSize=64\nMinSize=16\nMaxSize=512\nType=Scalable\n' \
        >"$FIXTURE_ICONS/index.theme"
}

# add_fixture_app ID NAME [CATEGORIES]: a made-up application that runs `true`, with a tile-like
# icon of its own colour and glyph.
add_fixture_app() {
    local id=$1 name=$2 categories=${3:-Utility;}
    local colours=(e76f51 f4a261 e9c46a 2a9d8f 457b9d 8e7dbe d67ab1 6a994e ef476f 118ab2 ffb703 7f5539)
    local glyphs=('<circle cx="32" cy="32" r="13" fill="white" fill-opacity="0.9"/>'
        '<rect x="20" y="20" width="24" height="24" rx="5" fill="white" fill-opacity="0.9"/>'
        '<polygon points="32,17 47,44 17,44" fill="white" fill-opacity="0.9"/>'
        '<path d="M18 24h28M18 32h28M18 40h18" stroke="white" stroke-width="5" stroke-linecap="round"/>'
        '<circle cx="32" cy="32" r="14" fill="none" stroke="white" stroke-width="6"/>')
    cat >"$FIXTURE_ICONS/scalable/apps/fixture-$id.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
  <rect x="4" y="4" width="56" height="56" rx="14" fill="#${colours[$((FIXTURE_COUNT % ${#colours[@]}))]}"/>
  ${glyphs[$((FIXTURE_COUNT % ${#glyphs[@]}))]}
</svg>
SVG
    FIXTURE_COUNT=$((FIXTURE_COUNT + 1))
    printf '[Desktop Entry]\nType=Application\nName=%s\nExec=true\nIcon=fixture-%s\nCategories=%s\n' \
        "$name" "$id" "$categories" >"$XDG_DATA_HOME/applications/$id.desktop"
}
