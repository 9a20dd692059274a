# tilebloomctl load, dump, validate and import-db.
F=$TILEBLOOM_FIXTURES/model
LAYOUT=$XDG_DATA_HOME/Tilebloom/tilebloom_data.json
cp -r "$F/desktop/system/applications" "$XDG_DATA_DIRS/"
export XDG_CURRENT_DESKTOP=GNOME

# A legacy database to stand in for the located one.
sqlite3 "$WORK/legacy.db" <<'SQL'
CREATE TABLE items (rowid INTEGER PRIMARY KEY, uuid VARCHAR, flags INTEGER, type INTEGER, parent_id INTEGER, ordering INTEGER);
CREATE TABLE apps (item_id INTEGER PRIMARY KEY, title VARCHAR, bundleid VARCHAR, storeid VARCHAR, category_id INTEGER, moddate REAL, bookmark BLOB);
CREATE TABLE groups (item_id INTEGER PRIMARY KEY, category_id INTEGER, title VARCHAR);
INSERT INTO items VALUES (1, 'ROOTPAGE', 0, 1, 0, 0), (2, 'legacy-page', 0, 3, 1, 0), (3, 'legacy-folder', 0, 2, 2, 0),
  (4, 'legacy-folder-page', 0, 3, 3, 0), (5, 'legacy-firefox', 0, 4, 4, 0), (6, 'legacy-gone', 0, 4, 2, 1);
INSERT INTO apps VALUES (5, 'Firefox', 'firefox-esr', NULL, NULL, NULL, NULL), (6, 'Gone', 'not.installed', NULL, NULL, NULL, NULL);
INSERT INTO groups VALUES (3, NULL, 'Web');
SQL

# First start: the legacy database, merged with the installed entries, then saved.
expect_out "RudidiveItemManager initialized from: macOS native database + apps
Page legacy-page title=nil
  Folder legacy-folder title=Web
    FolderPage legacy-folder-page title=nil
      App legacy-firefox bundle=firefox-esr
  App org.gnome.Nautilus bundle=org.gnome.Nautilus
  App masked bundle=masked
  App escaped bundle=escaped" tilebloomctl load --legacy-db "$WORK/legacy.db"
[ -f "$LAYOUT" ] || { echo "load did not save the layout" >&2; exit 1; }

# Second start: the saved file, no scan.
rm "$XDG_DATA_DIRS/applications/escaped.desktop"
expect_out "RudidiveItemManager initialized from: saved file
Page legacy-page title=nil
  Folder legacy-folder title=Web
    FolderPage legacy-folder-page title=nil
      App legacy-firefox bundle=firefox-esr
  App org.gnome.Nautilus bundle=org.gnome.Nautilus
  App masked bundle=masked
  App escaped bundle=escaped" tilebloomctl load
expect_out "ok: 1 pages, 4 apps, 1 folders" tilebloomctl validate "$LAYOUT"
expect_out "$(tilebloomctl load | tail -n +2)" tilebloomctl dump
expect_out "$(tilebloomctl dump)" tilebloomctl dump --layout "$LAYOUT"

# A layout file that cannot be decoded is kept aside, and the default database takes over.
printf '[{"id":"mine","content":{}}]' > "$LAYOUT"
tilebloomctl load --legacy-db "$WORK/missing.db" > "$WORK/out" 2> "$WORK/err"
head -n 1 "$WORK/out" | grep -qx "RudidiveItemManager initialized from: database + apps"
grep -q "Invalid number of keys found, expected one." "$WORK/err"
aside=$(ls "$XDG_DATA_HOME/Tilebloom"/tilebloom_data.json.corrupt-*)
[ "$(cat "$aside")" = '[{"id":"mine","content":{}}]' ] || { echo "corrupt layout not kept" >&2; exit 1; }
expect_out "ok: 1 pages, 3 apps, 0 folders" tilebloomctl validate "$LAYOUT"

# Failures: one line on stderr, nothing on stdout.
expect_fail "^error: cannot read .*/missing.json" tilebloomctl dump --layout "$WORK/missing.json"
expect_fail "^error: .*Invalid number of keys found, expected one\.$" tilebloomctl dump --layout "$aside"
expect_fail "^error: Invalid number of keys found, expected one\.$" tilebloomctl validate "$aside"
printf '[{"id":"x","content":{"page":{"items":[' > "$WORK/truncated.json"
expect_fail "^error: The layout file is not valid JSON" tilebloomctl validate "$WORK/truncated.json"
expect_fail "^error: unknown option --bogus" tilebloomctl load --bogus
expect_fail "^error: --legacy-db needs a value" tilebloomctl load --legacy-db
expect_out "" tilebloomctl dump --layout <(echo '[]')

# import-db: the dump, or the layout file text; failures carry the database's message.
expect_out "Page legacy-page title=nil
  Folder legacy-folder title=Web
    FolderPage legacy-folder-page title=nil
      App legacy-firefox bundle=firefox-esr
  App legacy-gone bundle=not.installed" tilebloomctl import-db "$WORK/legacy.db"
tilebloomctl import-db "$WORK/legacy.db" --json > "$WORK/imported.json"
expect_out "ok: 1 pages, 2 apps, 1 folders" tilebloomctl validate "$WORK/imported.json"
grep -q '"modificationDate" : -63114076800' "$WORK/imported.json"
# Failures name the file: a missing one, a folder, and a path that starts with "//" (a path, not
# a host name).
expect_fail "^error: $WORK/missing.db: unable to open database file$" tilebloomctl import-db "$WORK/missing.db"
expect_fail "^error: $WORK: it is a folder, not a database file$" tilebloomctl import-db "$WORK"
expect_out "$(tilebloomctl import-db "$WORK/legacy.db")" tilebloomctl import-db "/$WORK/legacy.db"
sqlite3 "$WORK/no-apps.db" "CREATE TABLE items (uuid, flags, type, parent_id, ordering);"
expect_fail "^error: apps: no such table: apps$" tilebloomctl import-db "$WORK/no-apps.db"
tilebloomctl load --help | grep -q "usage: tilebloomctl load"
