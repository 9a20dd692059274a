#!/usr/bin/env bash
# The launcher as a person uses it, on a virtual display with a window manager: it starts and
# paints every icon of its first page, typing part of a name and pressing Return starts that
# application, --toggle hides and shows it, the wheel turns the page, and --quit leaves a layout
# file that lists every application exactly once (and not Tilebloom itself).
#
# Environment: TILEBLOOM_BIN (the built programs), TILEBLOOM_BUILD (where the screenshot goes).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
trap gui_cleanup EXIT

require_programs Xvfb openbox xdotool xprop import convert
export PATH=$TILEBLOOM_BIN:$PATH
use_private_home
onboarding_completed
screenshot=${TILEBLOOM_BUILD:-$GUI_WORK}/gui-launcher.png

# --- fixtures: made-up applications with icons of their own ---------------------------------------
apps=$XDG_DATA_HOME/applications
icons=$XDG_DATA_HOME/icons/hicolor
mkdir -p "$icons/scalable/apps" "$GUI_WORK/bin"
cat >"$icons/index.theme" <<'EOF'
[Icon Theme]
Name=Hicolor
Directories=scalable/apps

[scalable/apps]
Size=64
MinSize=16
MaxSize=512
Type=Scalable
EOF

# fixture_app ID NAME EXEC: a desktop entry and a tile-like icon, the colours taken in turn.
palette=(e76f51 f4a261 e9c46a 2a9d8f 457b9d 8e7dbe d67ab1 6a994e ef476f 118ab2 ffb703 7f5539)
glyphs=('<circle cx="32" cy="32" r="13" fill="white" fill-opacity="0.9"/>'
    '<rect x="20" y="20" width="24" height="24" rx="5" fill="white" fill-opacity="0.9"/>'
    '<polygon points="32,17 47,44 17,44" fill="white" fill-opacity="0.9"/>'
    '<path d="M18 24h28M18 32h28M18 40h18" stroke="white" stroke-width="5" stroke-linecap="round"/>'
    '<circle cx="32" cy="32" r="14" fill="none" stroke="white" stroke-width="6"/>')
made=0
fixture_app() {
    local id=$1 name=$2 exec=$3
    local colour=${palette[$((made % ${#palette[@]}))]}
    made=$((made + 1))
    cat >"$icons/scalable/apps/fixture-$id.svg" <<EOF
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
  <rect x="4" y="4" width="56" height="56" rx="14" fill="#$colour"/>
  ${glyphs[$((made % ${#glyphs[@]}))]}
</svg>
EOF
    cat >"$apps/$id.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=$name
Exec=$exec
Icon=fixture-$id
Categories=Utility;
EOF
}

# The application the check starts: it leaves a marker file behind.
marker=$GUI_WORK/quillpad-started
cat >"$GUI_WORK/bin/quillpad" <<EOF
#!/bin/sh
echo "\$@" >"$marker"
EOF
chmod +x "$GUI_WORK/bin/quillpad"
fixture_app org.example.Quillpad Quillpad "$GUI_WORK/bin/quillpad"

# Enough further applications for a second page of the default 7 × 5 grid.
fixture_ids=(org.example.Quillpad)
for first in Ambel Brisso Corvi Dulan Efter Fovra Gimbel Hollo; do
    for second in mail desk view tune chart; do
        fixture_app "org.example.$first$second" "$first$second" true
        fixture_ids+=("org.example.$first$second")
    done
done
# Tilebloom's own entry is installed too, and must never show up in the launcher.
cp "$here/../../resources/applications/com.tilebloom.Tilebloom.desktop" "$apps/"

# --- nothing runs yet ---------------------------------------------------------------------------------
status=0
tilebloom --state >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "--state without a running Tilebloom exited with $status, not 1"

start_display
start_tilebloom --show
started=$EPOCHREALTIME
wait_until 30 "the launcher shown with every icon of its page painted" shown_and_painted
awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "shown with every icon painted %.2f s after the start\n", b - a }'
state_matches 'page=0/2 ' || fail "expected the first of two pages, got: $(launcher_state)"
import -window root "$screenshot"
not_blank "$screenshot" || fail "the screenshot $screenshot is one flat colour"
echo "screenshot: $screenshot"

# --- typing finds an application, Return starts it ----------------------------------------------------
xdotool type --delay 60 quill
# Return starts the selected result, so it waits, as a person would, until the search has run
# and the result is selected.
wait_until 10 'the search for "quill" to select Quillpad' state_matches 'search="quill" selected=org.example.Quillpad '
xdotool key Return
wait_until 10 "Quillpad to be started" test -f "$marker"
wait_until 10 "the launcher to hide after starting an application" state_matches 'window=hidden'

# --- a second start toggles ------------------------------------------------------------------------
tilebloom --toggle
wait_until 10 "--toggle to show the launcher" state_matches 'window=shown'
tilebloom --toggle
wait_until 10 "--toggle to hide the launcher" state_matches 'window=hidden'
tilebloom --toggle
wait_until 10 "--toggle to show the launcher again" shown_and_painted

# --- the wheel turns the page ---------------------------------------------------------------------------
# The search is kept while the launcher is hidden; Escape clears it and brings back both pages.
xdotool key Escape
# The cleared search is applied a moment later (the result's selection goes with it); a person
# scrolls once the full grid is back.
wait_until 10 "Escape to clear the search" state_matches 'page=0/2 search="" selected=- .*transition=idle'
xdotool mousemove 960 700
xdotool click 5
wait_until 10 "the wheel to turn to the second page" state_matches 'page=1/2 .*transition=idle'
xdotool click 4
wait_until 10 "the wheel to turn back to the first page" state_matches 'page=0/2 .*transition=idle'

# --- quitting saves the layout ------------------------------------------------------------------------
tilebloom --quit
wait_until 10 "Tilebloom to end after --quit" has_ended "$TILEBLOOM_PID"
wait "$TILEBLOOM_PID" || fail "Tilebloom exited with status $? after --quit"
layout=$XDG_DATA_HOME/Tilebloom/tilebloom_data.json
[ -f "$layout" ] || fail "no layout file at $layout after --quit"
dump=$(tilebloomctl dump --layout "$layout")
for id in "${fixture_ids[@]}"; do
    count=$(grep -c " bundle=$id\$" <<<"$dump" || true)
    [ "$count" -eq 1 ] || fail "$id is listed $count times in the saved layout"
done
if grep -q "com.tilebloom.Tilebloom" <<<"$dump"; then
    fail "the saved layout lists Tilebloom itself"
fi
status=0
tilebloom --state >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "--state after --quit exited with $status, not 1"
echo "ok: launcher_basic"
