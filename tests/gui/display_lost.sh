#!/usr/bin/env bash
# The X server going away (a crashed or ended session) ends Tilebloom with the layout saved and
# its socket file left for the next start to take over.
#
# Environment: TILEBLOOM_BIN (the built programs).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
trap gui_cleanup EXIT

require_programs Xvfb openbox xprop
export PATH=$TILEBLOOM_BIN:$PATH
use_private_home
onboarding_completed
layout=$XDG_DATA_HOME/Tilebloom/tilebloom_data.json
cat >"$XDG_DATA_HOME/applications/org.example.Ferrymail.desktop" <<'EOF'
[Desktop Entry]
Type=Application
Name=Ferrymail
Exec=true
EOF

start_display 1280x800x24
xvfb=${GUI_PIDS[0]}
start_tilebloom --show
wait_until 30 "the launcher to show" shown_and_painted
rm -f "$layout"

kill -TERM "$xvfb"
wait_until 10 "Tilebloom to end once the display is gone" has_ended "$TILEBLOOM_PID"
status=0
wait "$TILEBLOOM_PID" || status=$?
[ "$status" -ne 0 ] || fail "Tilebloom reported success although its display was lost"
[ -f "$layout" ] || fail "the layout was not saved when the display was lost"
grep -q 'org.example.Ferrymail' "$layout" || fail "the saved layout lacks the installed application"
expect_not_running() { ! tilebloom --state; }
wait_until 10 "requests to find nothing running" expect_not_running
echo "ok: display_lost"
