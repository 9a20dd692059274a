# Helpers for the GUI checks: a private virtual display with a window manager, a private home,
# and waiting on `tilebloom --state` with deadlines. Sourced by each check; every helper that
# fails prints why and exits 1. Processes started here are stopped by their ids on exit.

GUI_PIDS=()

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
    local size=${1:-1920x1080x24}
    local numberFile=$GUI_WORK/display-number
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$numberFile" 2>"$GUI_WORK/xvfb.log" &
    GUI_PIDS+=($!)
    wait_until 20 "the virtual display to start" test -s "$numberFile"
    export DISPLAY=:$(cat "$numberFile")
    openbox --sm-disable >"$GUI_WORK/openbox.log" 2>&1 &
    GUI_PIDS+=($!)
    wait_until 20 "the window manager to take the display" xprop -root -notype _NET_SUPPORTING_WM_CHECK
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
