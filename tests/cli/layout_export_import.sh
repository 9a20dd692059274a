# tilebloomctl export and import.
LAYOUT=$XDG_DATA_HOME/Tilebloom/tilebloom_data.json

expect_fail "^error: cannot read .*tilebloom_data.json" tilebloomctl export "$WORK/backup.json"
[ ! -e "$WORK/backup.json" ] || { echo "export wrote a file on failure" >&2; exit 1; }

tilebloomctl load > /dev/null
printf '[ ]\n' > "$LAYOUT"
expect_out "" tilebloomctl export "$WORK/backup.json"
cmp "$LAYOUT" "$WORK/backup.json"

cat > "$WORK/new.json" <<'JSON'
[{"id":"page-0","content":{"page":{"items":[{"id":"u","content":{"unknown":{}}}]}}}]
JSON
expect_out "" tilebloomctl import "$WORK/new.json"
cmp "$WORK/new.json" "$LAYOUT"
kept=$(ls "$XDG_DATA_HOME/Tilebloom"/tilebloom_data.json.backup-*)
[ "$(cat "$kept")" = "[ ]" ] || { echo "the old layout was not kept" >&2; exit 1; }

# A file that does not decode changes nothing.
echo '{"not":"a list"}' > "$WORK/bad.json"
expect_fail "^error: .*bad.json: The layout file does not hold a list of pages\.$" tilebloomctl import "$WORK/bad.json"
cmp "$WORK/new.json" "$LAYOUT"
expect_fail "^error: cannot read" tilebloomctl import "$WORK/missing.json"
expect_fail "^error: usage: tilebloomctl import FILE" tilebloomctl import
