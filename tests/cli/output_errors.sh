# Every command that prints fails when its output cannot be written (here: a full disk).
F=$TILEBLOOM_FIXTURES/model
cp -r "$F/desktop/system/applications" "$XDG_DATA_DIRS/"
mkdir -p "$XDG_DATA_HOME/Tilebloom"
cp "$F/layout-example.json" "$XDG_DATA_HOME/Tilebloom/tilebloom_data.json"
sqlite3 "$WORK/legacy.db" <<'SQL'
CREATE TABLE items (rowid INTEGER PRIMARY KEY, uuid VARCHAR, flags INTEGER, type INTEGER, parent_id INTEGER, ordering INTEGER);
CREATE TABLE apps (item_id INTEGER PRIMARY KEY, title VARCHAR, bundleid VARCHAR, storeid VARCHAR, category_id INTEGER, moddate REAL, bookmark BLOB);
CREATE TABLE groups (item_id INTEGER PRIMARY KEY, category_id INTEGER, title VARCHAR);
INSERT INTO items VALUES (1, 'ROOTPAGE', 0, 1, 0, 0), (2, 'p', 0, 3, 1, 0), (3, 'a', 0, 4, 2, 0);
INSERT INTO apps VALUES (3, 'A', 'org.example.a', NULL, NULL, NULL, NULL);
SQL

while IFS= read -r command; do
    [ -n "$command" ] || continue
    # The command works with a normal standard output...
    eval "tilebloomctl $command" > "$WORK/out" 2> "$WORK/err" || { echo "FAILED: $command" >&2; cat "$WORK/err" >&2; exit 1; }
    [ -s "$WORK/out" ] || { echo "no output from: $command" >&2; exit 1; }
    # ...and fails with one line when it is /dev/full.
    expect_fail "^error: cannot write to standard output: No space left on device$" \
        bash -c "tilebloomctl $command > /dev/full"
done <<'COMMANDS'
dump
import-db "$WORK/legacy.db"
import-db "$WORK/legacy.db" --json
config list
config get tilebloom.rows
validate "$XDG_DATA_HOME/Tilebloom/tilebloom_data.json"
reconcile --bundles "$TILEBLOOM_FIXTURES/model/bundles"
scan
load
--help
dump --help
COMMANDS
