#!/usr/bin/env bash
# One Tilebloom per user, over its whole life: requests without an instance, two starts racing
# (one becomes the instance, the other hands over and ends), the socket a killed instance leaves
# behind, and SIGTERM saving the layout. Runs on Qt's offscreen platform: no display needed.
#
# Environment: TILEBLOOM_BIN (the built programs).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
trap gui_cleanup EXIT

export PATH=$TILEBLOOM_BIN:$PATH
use_private_home
onboarding_completed
export QT_QPA_PLATFORM=offscreen
unset DISPLAY
socket=$XDG_RUNTIME_DIR/tilebloom.socket
layout=$XDG_DATA_HOME/Tilebloom/tilebloom_data.json
cat >"$XDG_DATA_HOME/applications/org.example.Ferrymail.desktop" <<'EOF'
[Desktop Entry]
Type=Application
Name=Ferrymail
Exec=true
EOF

# expect_status STATUS STDERR_PATTERN COMMAND...: the command exits with STATUS and its
# standard error matches the extended regular expression.
expect_status() {
    local expected=$1 pattern=$2 status=0
    shift 2
    "$@" >"$GUI_WORK/out" 2>"$GUI_WORK/err" || status=$?
    [ "$status" -eq "$expected" ] || fail "$* exited with $status, not $expected ($(cat "$GUI_WORK/err"))"
    grep -Eq -- "$pattern" "$GUI_WORK/err" || fail "$* said '$(cat "$GUI_WORK/err")', not /$pattern/"
}

# --- nothing runs -----------------------------------------------------------------------------------
for request in --hide --quit --state; do
    expect_status 1 '^Tilebloom is not running$' tilebloom "$request"
done
expect_status 2 "^tilebloom: unknown option '--hidden'\. Try 'tilebloom --help'\.$" tilebloom --hidden
[ ! -e "$socket" ] || fail "a request without an instance left $socket behind"

# --- two starts at once: one instance ------------------------------------------------------------------
tilebloom --login >"$GUI_WORK/first.log" 2>&1 &
first=$!
GUI_PIDS+=("$first")
tilebloom --login >"$GUI_WORK/second.log" 2>&1 &
second=$!
GUI_PIDS+=("$second")
TILEBLOOM_LOG=$GUI_WORK/first.log
wait_until 20 "one of the two starts to answer" state_matches 'window=hidden'
one_ended() { has_ended "$first" || has_ended "$second"; }
wait_until 10 "the start that lost the race to end" one_ended
if has_ended "$first"; then
    wait "$first" || fail "the first start exited with $? after handing over"
    instance=$second
else
    wait "$second" || fail "the second start exited with $? after handing over"
    instance=$first
fi
has_ended "$instance" && fail "both starts ended"
TILEBLOOM_LOG=$GUI_WORK/$([ "$instance" = "$first" ] && echo first || echo second).log

# --- a killed instance leaves its socket; the next start takes over ----------------------------------
kill -KILL "$instance"
wait "$instance" 2>/dev/null || true
[ -S "$socket" ] || fail "expected the killed instance's socket at $socket"
expect_status 1 '^Tilebloom is not running$' tilebloom --state
start_tilebloom --login
wait_until 20 "a new instance over the old socket" state_matches 'window=hidden'

# --- SIGTERM saves the layout -------------------------------------------------------------------------
rm -f "$layout"
kill -TERM "$TILEBLOOM_PID"
wait_until 10 "Tilebloom to end after SIGTERM" has_ended "$TILEBLOOM_PID"
wait "$TILEBLOOM_PID" || fail "Tilebloom exited with status $? after SIGTERM"
[ -f "$layout" ] || fail "SIGTERM did not save the layout to $layout"
grep -q 'org.example.Ferrymail' "$layout" || fail "the saved layout lacks the installed application"
[ ! -e "$socket" ] || fail "the instance left its socket behind after SIGTERM"
expect_status 1 '^Tilebloom is not running$' tilebloom --state
echo "ok: instance_lifecycle"
