# Sourced by scripts/run.sh and tests/gui/lib.sh.
#
# window_manager_ready: maps a small probe window and says whether the window manager took it on
# (WM_STATE Normal) within two seconds; the probe is closed either way. openbox announces itself
# (_NET_SUPPORTING_WM_CHECK) before it manages windows, and a window mapped in between stays
# unmapped for good, so a virtual display is ready only once this succeeds.
window_manager_ready() {
    xmessage -title tilebloom-wm-probe -timeout 3 probe >/dev/null 2>&1 &
    local probe=$! id ready=1
    for _ in $(seq 20); do
        id=$(xdotool search --name '^tilebloom-wm-probe$' 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ] && xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'Normal'; then
            ready=0
            break
        fi
        sleep 0.1
    done
    kill "$probe" 2>/dev/null || true
    wait "$probe" 2>/dev/null || true
    return $ready
}
