# tilebloomctl config: list, get and set through the settings store.
settings=$XDG_CONFIG_HOME/Tilebloom/defaults.json

# A fresh home lists the defaults in table order. Reading writes nothing, not even the
# installation date: the first assignment (or the first start of Tilebloom) records it, once.
out=$(tilebloomctl config list)
expected_head=$'tilebloom.rows\t5
tilebloom.columns\t7
tilebloom.fullscreen\tfalse
tilebloom.hasCompletedOnboarding\tfalse
tilebloom.pinchFingerCount\t0
tilebloom.hotCorners\t0
tilebloom.pageGestureThreshold\t150'
[ "$(printf '%s\n' "$out" | head -7)" = "$expected_head" ] || { echo "unexpected list: $out" >&2; exit 1; }
[ "$(printf '%s\n' "$out" | tail -1)" = $'tilebloom.installedDate\t' ] || { echo "bad installed date line: $out" >&2; exit 1; }
expect_out "" tilebloomctl config get tilebloom.installedDate
[ ! -e "$settings" ] || { echo "reading created the settings file" >&2; exit 1; }
expect_out "" tilebloomctl config set tilebloom.rows 5
tilebloomctl config list | tail -1 | grep -Eq $'^tilebloom.installedDate\t[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z$' \
    || { echo "bad installed date line" >&2; exit 1; }
installed=$(tilebloomctl config get tilebloom.installedDate)
sleep 0.01
expect_out "" tilebloomctl config set tilebloom.rows 5
expect_out "$installed" tilebloomctl config get tilebloom.installedDate

# Reading an existing file leaves it byte for byte as it was, even without an installation date.
printf '{"tilebloom.rows": 7}' > "$settings"
expect_out "7" tilebloomctl config get tilebloom.rows
tilebloomctl config list > /dev/null
[ "$(cat "$settings")" = '{"tilebloom.rows": 7}' ] || { echo "reading changed the settings file" >&2; exit 1; }

# Assignments are validated as in the settings window.
expect_out "" tilebloomctl config set tilebloom.rows 12
expect_out "9" tilebloomctl config get tilebloom.rows
expect_out "" tilebloomctl config set tilebloom.columns 4
expect_out "6" tilebloomctl config get tilebloom.columns
expect_out "" tilebloomctl config set tilebloom.pageGestureThreshold 150.5
expect_out "151" tilebloomctl config get tilebloom.pageGestureThreshold
expect_out "" tilebloomctl config set tilebloom.rows 6.5
expect_out "6.5" tilebloomctl config get tilebloom.rows
expect_out "" tilebloomctl config set tilebloom.fullscreen true
expect_out "true" tilebloomctl config get tilebloom.fullscreen
expect_out "" tilebloomctl config set tilebloom.hotCorners 9
expect_out "9" tilebloomctl config get tilebloom.hotCorners

# Refused input: one line on stderr, status 1, and the file is untouched.
before=$(cat "$settings")
expect_fail '^error: .*takes a decimal number' tilebloomctl config set tilebloom.rows seven
expect_fail '^error: .*takes a whole number' tilebloomctl config set tilebloom.pinchFingerCount 3.5
expect_fail '^error: .*takes true or false' tilebloomctl config set tilebloom.fullscreen 1
expect_fail '^error: tilebloom.hotCorners takes a whole number from 0 to 15, not 255$' tilebloomctl config set tilebloom.hotCorners 255
expect_fail '^error: tilebloom.hotCorners takes a whole number from 0 to 15, not -1$' tilebloomctl config set tilebloom.hotCorners -1
expect_fail '^error: tilebloom.pinchFingerCount takes 0 \(off\) or 3 to 5, not 21$' tilebloomctl config set tilebloom.pinchFingerCount 21
expect_fail '^error: .*read-only' tilebloomctl config set tilebloom.installedDate 2020-01-01T00:00:00.000Z
expect_fail '^error: unknown settings key' tilebloomctl config set tilebloom.colour red
expect_fail '^error: unknown settings key' tilebloomctl config get rows
expect_fail '^error: usage' tilebloomctl config set tilebloom.rows
expect_fail '^error: unknown command' tilebloomctl confgi list
[ "$(cat "$settings")" = "$before" ] || { echo "a refused command changed the settings file" >&2; exit 1; }

# Keys of other components survive.
python3 - "$settings" <<'PY'
import json, sys
path = sys.argv[1]
data = json.load(open(path))
data["shortcut.nextPage"] = {"keyCode": 124, "modifiers": 1048576}
json.dump(data, open(path, "w"))
PY
expect_out "" tilebloomctl config set tilebloom.rows 7
grep -q '"shortcut.nextPage"' "$settings" || { echo "lost another component's key" >&2; exit 1; }

# A damaged file gives the defaults with a warning, and is kept aside before it is replaced.
echo '{"tilebloom.rows": 8,' > "$settings"
out=$(tilebloomctl config get tilebloom.rows 2>"$WORK/warn")
[ "$out" = "5" ] || { echo "damaged file should give the default, got $out" >&2; exit 1; }
grep -q '^warning: .*damaged' "$WORK/warn" || { echo "no warning for a damaged file" >&2; exit 1; }
[ "$(wc -l < "$WORK/warn")" -eq 1 ] || { echo "the warning should be one line" >&2; cat "$WORK/warn" >&2; exit 1; }
tilebloomctl config set tilebloom.rows 6 2>/dev/null
grep -q '"tilebloom.rows": 8,' "$settings.corrupt" || { echo "damaged file was not kept aside" >&2; exit 1; }
expect_out "6" tilebloomctl config get tilebloom.rows

# Help for the tool and the command.
tilebloomctl --help | grep -q '^  config' || { echo "tool help lacks config" >&2; exit 1; }
tilebloomctl config --help | grep -q 'tilebloomctl config set KEY VALUE' || { echo "config help" >&2; exit 1; }
