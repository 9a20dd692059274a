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

# An old layout that cannot be read (left owned by root after a sudo run) is moved aside; when it
# cannot be moved either, nothing is imported and it stays as it is. Root reads any file, so this
# runs as an unprivileged user when it can.
as_user() { env "$@"; }
if [ "$(id -u)" -eq 0 ]; then
    as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups env "$@"; }
fi
O=$WORK/other
mkdir -p "$O/data/Tilebloom"
echo '["theirs"]' > "$O/data/Tilebloom/tilebloom_data.json"
chmod 000 "$O/data/Tilebloom/tilebloom_data.json"
cp "$WORK/new.json" "$O/new.json"
if [ "$(id -u)" -eq 0 ]; then
    chmod 711 "$WORK"
    chown 65534:65534 "$O" "$O/data" "$O/new.json"
    chown 0:0 "$O/data/Tilebloom" "$O/data/Tilebloom/tilebloom_data.json"
    chmod 755 "$O/data/Tilebloom"
else
    chmod 555 "$O/data/Tilebloom"
fi
expect_fail "^error: cannot read $O/data/Tilebloom/tilebloom_data.json: .*, nor can it be moved aside; nothing was imported$" \
    as_user XDG_DATA_HOME="$O/data" tilebloomctl import "$O/new.json"
[ "$(ls "$O/data/Tilebloom")" = "tilebloom_data.json" ] || { echo "the unreadable layout was touched" >&2; exit 1; }
if [ "$(id -u)" -eq 0 ]; then chown 65534:65534 "$O/data/Tilebloom"; else chmod 755 "$O/data/Tilebloom"; fi
expect_out "" as_user XDG_DATA_HOME="$O/data" tilebloomctl import "$O/new.json"
cmp "$O/new.json" "$O/data/Tilebloom/tilebloom_data.json"
moved=$(ls "$O/data/Tilebloom"/tilebloom_data.json.backup-*)
chmod 600 "$moved"
[ "$(cat "$moved")" = '["theirs"]' ] || { echo "the unreadable layout was not kept" >&2; exit 1; }
