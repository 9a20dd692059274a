# tilebloomctl config set run in parallel on different keys: no update is lost.
settings=$XDG_CONFIG_HOME/Tilebloom/defaults.json
rounds=50
keys=(tilebloom.rows tilebloom.columns tilebloom.pageGestureThreshold tilebloom.hotCorners)

# value KEY ROUND: what the writer of KEY stores in ROUND, inside the key's range (so validation
# keeps it) and printed by `config get` exactly like this.
value() {
    case $1 in
        tilebloom.rows | tilebloom.columns) printf '6.%02d1' "$2" ;;
        tilebloom.pageGestureThreshold) echo $((100 + $2)) ;;
        tilebloom.hotCorners) echo $(($2 % 16)) ;;
    esac
}

# One writer per key. Nobody else touches its key, so right after its own set the key must hold
# what it set, and at the end every key holds its writer's last value.
writer() {
    local key=$1 round value got
    for round in $(seq 1 "$rounds"); do
        value=$(value "$key" "$round")
        tilebloomctl config set "$key" "$value" || { echo "set $key $value failed"; return 1; }
        got=$(tilebloomctl config get "$key")
        [ "$got" = "$value" ] || { echo "$key: set $value, read back $got"; return 1; }
    done
}

pids=()
for i in "${!keys[@]}"; do
    writer "${keys[$i]}" > "$WORK/writer$i.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!keys[@]}"; do
    wait "${pids[$i]}" || { echo "writer of ${keys[$i]} failed:" >&2; cat "$WORK/writer$i.log" >&2; status=1; }
done
[ "$status" -eq 0 ] || exit 1

for key in "${keys[@]}"; do
    expect_out "$(value "$key" "$rounds")" tilebloomctl config get "$key"
done
# Every assignment still writes all seven keys (and the installation date stays).
for key in tilebloom.rows tilebloom.columns tilebloom.fullscreen tilebloom.hasCompletedOnboarding \
    tilebloom.pinchFingerCount tilebloom.hotCorners tilebloom.pageGestureThreshold tilebloom.installedDate; do
    grep -q "\"$key\"" "$settings" || { echo "$key missing from the settings file" >&2; exit 1; }
done
