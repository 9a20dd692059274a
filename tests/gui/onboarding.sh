#!/usr/bin/env bash
# The first-run introduction as a person meets it, on a virtual display with a window manager: a
# plain start with fresh settings shows it instead of the launcher; Return walks through its three
# steps, the third completes it (the settings file says so) and the launcher comes, as it does on
# the next plain start. The window moves by its background; closing it through the window manager
# leaves the setting false, and the next start shows it again.
#
# Environment: TILEBLOOM_BIN (the built programs), TILEBLOOM_BUILD (where the screenshots go).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
trap gui_cleanup EXIT

require_programs Xvfb openbox xdotool xprop import convert compare
export PATH=$TILEBLOOM_BIN:$PATH
use_private_home
shots=${TILEBLOOM_BUILD:-$GUI_WORK}
settings=$XDG_CONFIG_HOME/Tilebloom/defaults.json
cat >"$XDG_DATA_HOME/applications/org.example.Quillpad.desktop" <<'EOF'
[Desktop Entry]
Type=Application
Name=Quillpad
Exec=true
EOF

completed_setting() { tilebloomctl config get tilebloom.hasCompletedOnboarding; }
setting_is() { [ "$(completed_setting)" = "$1" ]; }

# The introduction's window, once the window manager has it on screen.
onboarding_window() { xdotool search --onlyvisible --name '^Tilebloom$' | head -n 1; }
window_is_active() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# The screen has stopped changing: two pictures in a row are the same (the step's views have come
# in). Keeps the last picture in $1.
screen_settled() {
    local target=$1 previous=$GUI_WORK/previous.png
    [ -f "$target" ] && cp "$target" "$previous"
    import -window root "$target"
    [ -f "$previous" ] && [ "$(compare -metric AE "$target" "$previous" null: 2>&1 || true)" = "0" ]
}
screenshot_when_settled() {
    rm -f "$1" "$GUI_WORK/previous.png"
    wait_until 20 "the screen to settle for $1" screen_settled "$1"
    not_blank "$1" || fail "the screenshot $1 is one flat colour"
    echo "screenshot: $1"
}

# Starts Tilebloom plainly and waits for the introduction's first step, in front with the focus.
start_with_introduction() {
    start_tilebloom
    wait_until 30 "the introduction's first step" state_matches 'onboarding=step0'
    state_matches 'window=hidden' || fail "the launcher showed with the introduction: $(launcher_state)"
    wait_until 10 "the introduction's window on screen" onboarding_window
    onboarding=$(onboarding_window)
    wait_until 10 "the introduction to have the focus" window_is_active "$onboarding"
}

quit_tilebloom() {
    tilebloom --quit
    wait_until 10 "Tilebloom to end after --quit" has_ended "$TILEBLOOM_PID"
    wait "$TILEBLOOM_PID" || fail "Tilebloom exited with status $? after --quit"
}

start_display

# --- Return walks through the steps; the third completes the introduction ---------------------------
start_with_introduction
screenshot_when_settled "$shots/gui-onboarding-step0.png"
# The welcome step takes longer to come in than a plain start waits to show the launcher, which
# it must not do under the introduction.
state_matches 'window=hidden' || fail "the launcher showed under the introduction: $(launcher_state)"
for step in 1 2; do
    xdotool key Return
    wait_until 10 "Return to show step $step" state_matches "onboarding=step$step"
    screenshot_when_settled "$shots/gui-onboarding-step$step.png"
done
setting_is false || fail "the setting says '$(completed_setting)' before the last step was finished"
xdotool key Return
wait_until 10 "the completed introduction to be saved" setting_is true
wait_until 10 "the launcher to come after the introduction" state_matches 'window=shown .*onboarding=none'
quit_tilebloom
setting_is true || fail "the setting says '$(completed_setting)' after quitting"

# Completed once: the next plain start shows the launcher a moment after starting, and no introduction.
start_tilebloom
wait_until 20 "a plain start to show the launcher" state_matches 'window=shown .*onboarding=none'
quit_tilebloom

# --- the window moves by its background; closing it does not complete it -------------------------------
rm -f "$settings"
start_with_introduction
window_origin() { xdotool getwindowgeometry --shell "$onboarding" | grep -E '^[XY]=' | tr '\n' ' '; }
# The window manager takes over the drag once the press has reached the window, so the pointer
# keeps moving until the window follows.
moved_from=$(window_origin)
xdotool mousemove --window "$onboarding" 120 90 mousedown 1
window_has_moved() {
    xdotool mousemove_relative -- 8 6
    [ "$(window_origin)" != "$moved_from" ]
}
wait_until 10 "the window to follow a drag on its background" window_has_moved
xdotool mouseup 1
wait_until 10 "the introduction to have the focus after the drag" window_is_active "$onboarding"
xdotool key Return
wait_until 10 "Return to show step 1" state_matches 'onboarding=step1'
# The window manager's close (its Alt+F4 binding), as the title bar's close button does.
xdotool key alt+F4
wait_until 10 "the introduction to close" state_matches 'onboarding=none'
state_matches 'window=hidden' || fail "closing the introduction showed the launcher: $(launcher_state)"
[ "$(completed_setting)" != true ] || fail "closing the introduction completed it"
quit_tilebloom

# The next plain start shows it again, here on a desktop with a dark palette: the window follows.
export TILEBLOOM_PALETTE=dark
start_with_introduction
for step in 0 1 2; do
    if [ "$step" -gt 0 ]; then
        xdotool key Return
        wait_until 10 "Return to show step $step" state_matches "onboarding=step$step"
    fi
    screenshot_when_settled "$shots/gui-onboarding-step$step-dark.png"
done
quit_tilebloom
unset TILEBLOOM_PALETTE
# The window's middle (it sits centred on the screen) is darker in the dark appearance.
middle_lightness() { convert "$1" -gravity center -crop 600x400+0+0 -colorspace Gray -format '%[fx:mean]' info:; }
for step in 0 1 2; do
    light=$(middle_lightness "$shots/gui-onboarding-step$step.png")
    dark=$(middle_lightness "$shots/gui-onboarding-step$step-dark.png")
    awk -v l="$light" -v d="$dark" 'BEGIN { exit !(l > 0.5 && d < 0.35) }' ||
        fail "step $step is not light and dark with the palette (lightness $light and $dark)"
done
echo "ok: onboarding"
