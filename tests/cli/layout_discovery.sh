# tilebloomctl scan and reconcile.
F=$TILEBLOOM_FIXTURES/model
mkdir -p "$XDG_DATA_HOME"
cp -r "$F/desktop/home/applications" "$XDG_DATA_HOME/"
cp -r "$F/desktop/system/applications" "$XDG_DATA_DIRS/"
export XDG_CURRENT_DESKTOP=GNOME LC_ALL=C.UTF-8
S=$XDG_DATA_DIRS/applications
H=$XDG_DATA_HOME/applications

tab=$'\t'
expect_out "escaped${tab}Tab here and\\back${tab}$S/escaped.desktop
firefox-esr${tab}Firefox ESR${tab}$S/firefox-esr.desktop
org.gnome.Nautilus${tab}Files (home copy)${tab}$H/org.gnome.Nautilus.desktop" tilebloomctl scan
LC_ALL=de_DE.UTF-8 tilebloomctl scan | grep -q "^firefox-esr${tab}Firefox (de_DE)${tab}"
XDG_CURRENT_DESKTOP=KDE tilebloomctl scan | grep -q "^kde-konsole${tab}Konsole${tab}$S/kde/konsole.desktop$"

B=$F/bundles
expect_out "org.example.alpha${tab}Alpha Display${tab}$B/Alpha.app
org.example.beta${tab}Beta${tab}$B/Utilities/Beta.APP
org.example.gamma${tab}Gamma${tab}$B/Gamma.app
org.example.outer${tab}Outer${tab}$B/Outer.app" tilebloomctl scan --bundles "$B" "$WORK/missing"
expect_fail "^error: --bundles needs at least one folder" tilebloomctl scan --bundles
expect_fail "^error: unknown option --nope" tilebloomctl scan --nope

# reconcile: duplicates and uninstalled applications go, new ones are appended by name.
cat > "$WORK/layout.json" <<'JSON'
[{"id":"page-0","title":"Page 1","content":{"page":{"items":[
  {"id":"firefox-esr","title":"Firefox","content":{"app":{"_0":{"bundleID":"firefox-esr","modificationDate":0,"bookmark":""}}}},
  {"id":"gone","title":"Gone","content":{"app":{"_0":{"bundleID":"gone.app","modificationDate":0,"bookmark":""}}}},
  {"id":"again","title":"Firefox again","content":{"app":{"_0":{"bundleID":"firefox-esr","modificationDate":0,"bookmark":""}}}}
]}}}]
JSON
cp "$WORK/layout.json" "$WORK/original.json"
expected="Page page-0 title=Page 1
  App firefox-esr bundle=firefox-esr
  App org.gnome.Nautilus bundle=org.gnome.Nautilus
  App escaped bundle=escaped"
expect_out "$expected" tilebloomctl reconcile --layout "$WORK/layout.json"
cmp -s "$WORK/layout.json" "$WORK/original.json" || { echo "reconcile without --write changed the file" >&2; exit 1; }
expect_out "$expected" tilebloomctl reconcile --layout "$WORK/layout.json" --write
expect_out "$expected" tilebloomctl dump --layout "$WORK/layout.json"

# A scan that finds nothing leaves a layout with applications alone.
mkdir "$WORK/empty"
expect_out "$expected" tilebloomctl reconcile --layout "$WORK/layout.json" --bundles "$WORK/empty"
# ...but an empty layout is filled from the bundles.
echo '[]' > "$WORK/empty.json"
expect_out "Page page-0 title=Page 1
  App org.example.alpha bundle=org.example.alpha
  App org.example.beta bundle=org.example.beta
  App org.example.gamma bundle=org.example.gamma
  App org.example.outer bundle=org.example.outer" tilebloomctl reconcile --layout "$WORK/empty.json" --bundles "$B"

# The user's layout by default; missing or undecodable is an error.
expect_fail "^error: cannot read .*tilebloom_data.json" tilebloomctl reconcile
expect_fail "^error: .*Invalid number of keys" tilebloomctl reconcile --layout <(echo '[{"id":"x","content":{}}]')

# Entries that exist but cannot be read for a moment (mode 000, a damaged line) keep their
# applications where they are: a folder of two such applications is neither emptied nor moved.
# Root reads any mode, so the check runs as an unprivileged user when it can.
U=$WORK/unreadable
mkdir -p "$U/data/applications" "$U/dirs"
printf '[Desktop Entry]\nType=Application\nName=One\n' > "$U/data/applications/one.desktop"
printf '[Desktop Entry]\nType=Application\nName=Two\nnot a key value line\n' > "$U/data/applications/two.desktop"
printf '[Desktop Entry]\nType=Application\nName=Three\n' > "$U/data/applications/three.desktop"
chmod 000 "$U/data/applications/one.desktop"
cat > "$U/layout.json" <<'JSON'
[{"id":"page-0","title":"Page 1","content":{"page":{"items":[
  {"id":"f","title":"Pair","content":{"folder":{"pages":[{"id":"fp","content":{"page":{"items":[
    {"id":"one","title":"One","content":{"app":{"_0":{"bundleID":"one","modificationDate":0,"bookmark":""}}}},
    {"id":"two","title":"Two","content":{"app":{"_0":{"bundleID":"two","modificationDate":0,"bookmark":""}}}}
  ]}}}]}}},
  {"id":"three","title":"Three","content":{"app":{"_0":{"bundleID":"three","modificationDate":0,"bookmark":""}}}}
]}}}]
JSON
as_user() { env "$@"; }
if [ "$(id -u)" -eq 0 ]; then
    chmod 711 "$WORK"
    chown -R 65534:65534 "$U"
    as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups env "$@"; }
fi
kept="Page page-0 title=Page 1
  Folder f title=Pair
    FolderPage fp title=nil
      App one bundle=one
      App two bundle=two
  App three bundle=three"
as_user XDG_DATA_HOME="$U/data" XDG_DATA_DIRS="$U/dirs" tilebloomctl reconcile --layout "$U/layout.json" --write \
    > "$WORK/out" 2> "$WORK/err"
[ "$(cat "$WORK/out")" = "$kept" ] || { echo "unreadable entries lost their places:" >&2; cat "$WORK/out" >&2; exit 1; }
expect_out "$kept" tilebloomctl dump --layout "$U/layout.json"
[ "$(grep -c '^warning: ' "$WORK/err")" -eq 2 ] || { echo "expected one warning per entry:" >&2; cat "$WORK/err" >&2; exit 1; }
grep -q "^warning: The application entry $U/data/applications/one.desktop could not be read (Permission denied)" "$WORK/err"
grep -q "^warning: The application entry $U/data/applications/two.desktop could not be read (A line is not" "$WORK/err"
# An entry that is really gone still takes its application out.
rm "$U/data/applications/one.desktop"
as_user XDG_DATA_HOME="$U/data" XDG_DATA_DIRS="$U/dirs" tilebloomctl reconcile --layout "$U/layout.json" 2>/dev/null \
    | grep -q "App one" && { echo "a removed entry kept its application" >&2; exit 1; }
true
