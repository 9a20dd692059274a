# The files Tilebloom reads and writes: special files never hang a command, symbolic links are
# followed, huge files are refused before they are read, and a failed write changes nothing.
settings=$XDG_CONFIG_HOME/Tilebloom/defaults.json
LAYOUT=$XDG_DATA_HOME/Tilebloom/tilebloom_data.json
apps=$XDG_DATA_DIRS/applications
mkdir -p "$(dirname "$settings")" "$(dirname "$LAYOUT")" "$apps" "$WORK/dotfiles"
printf '[Desktop Entry]\nType=Application\nName=Plain\nExec=plain\n' > "$apps/plain.desktop"
echo '[]' > "$WORK/empty.json"
# Every command that could block runs under a timeout: a hang fails the check (status 124).
t() { timeout 20 "$@"; }

# --- FIFOs: refused in one line (or skipped, for desktop entries), never waited on ----------
mkfifo "$WORK/fifo" "$apps/fifo.desktop"
expect_out "plain"$'\t'"Plain"$'\t'"$apps/plain.desktop" t tilebloomctl scan
expect_fail "^error: cannot read $WORK/fifo: it is a pipe that nothing was written to$" t tilebloomctl validate "$WORK/fifo"
expect_fail "^error: cannot read $WORK/fifo: it is a pipe that nothing was written to$" t tilebloomctl import "$WORK/fifo"
expect_fail "^error: $WORK/fifo: it is not a regular file$" t tilebloomctl import-db "$WORK/fifo"
rm "$apps/fifo.desktop"

mkfifo "$settings"
expect_out "5" t tilebloomctl config get tilebloom.rows
grep -qx "warning: settings file $settings cannot be read (it is not a regular file); using the defaults" "$WORK/stderr" \
    || { echo "no warning for a FIFO as the settings file: $(cat "$WORK/stderr")" >&2; exit 1; }
expect_out "" t tilebloomctl config set tilebloom.rows 6
[ -p "$settings.corrupt" ] && [ -f "$settings" ] || { echo "the FIFO was not kept aside" >&2; exit 1; }
expect_out "6" tilebloomctl config get tilebloom.rows

mkfifo "$LAYOUT"
expect_fail "^error: cannot read $LAYOUT: it is a pipe that nothing was written to$" t tilebloomctl export "$WORK/out.json"
t tilebloomctl load > /dev/null 2> "$WORK/load.err" || { echo "load failed on a FIFO layout file" >&2; exit 1; }
grep -q "^The layout file could not be read (it is not a regular file); it was kept as $LAYOUT.unreadable-" "$WORK/load.err" \
    || { echo "unexpected load warning: $(cat "$WORK/load.err")" >&2; exit 1; }
[ -f "$LAYOUT" ] || { echo "load did not write a new layout file" >&2; exit 1; }
# Writing over a FIFO replaces it without opening it.
mkfifo "$WORK/out.fifo"
expect_out "" t tilebloomctl export "$WORK/out.fifo"
cmp "$LAYOUT" "$WORK/out.fifo"

# --- Symbolic links: followed on every write; a dangling one is an error -----------------------
mv "$LAYOUT" "$WORK/dotfiles/layout.json"
ln -s "$WORK/dotfiles/layout.json" "$LAYOUT"
expect_out "" tilebloomctl import "$WORK/empty.json"
[ -L "$LAYOUT" ] || { echo "import replaced the layout file's link" >&2; exit 1; }
cmp "$WORK/empty.json" "$WORK/dotfiles/layout.json"
rm "$WORK/dotfiles/layout.json"
expect_fail "^error: Cannot write $LAYOUT: it is a symbolic link to $WORK/dotfiles/layout.json, which does not exist$" \
    tilebloomctl import "$WORK/empty.json"
tilebloomctl load > /dev/null 2> "$WORK/load.err"
grep -q "^The new layout could not be saved: Cannot write $LAYOUT: it is a symbolic link" "$WORK/load.err" \
    || { echo "unexpected load warning: $(cat "$WORK/load.err")" >&2; exit 1; }
[ -L "$LAYOUT" ] && [ ! -e "$WORK/dotfiles/layout.json" ] || { echo "a dangling link was replaced" >&2; exit 1; }
rm "$LAYOUT"

mv "$settings" "$WORK/dotfiles/settings.json"
ln -s "$WORK/dotfiles/settings.json" "$settings"
expect_out "" tilebloomctl config set tilebloom.rows 7
[ -L "$settings" ] || { echo "config set replaced the settings file's link" >&2; exit 1; }
grep -q '"tilebloom.rows": 7' "$WORK/dotfiles/settings.json" || { echo "the link's target was not written" >&2; exit 1; }
rm "$WORK/dotfiles/settings.json"
expect_fail "^error: settings not saved: Cannot write $settings: it is a symbolic link to $WORK/dotfiles/settings.json, which does not exist$" \
    tilebloomctl config set tilebloom.rows 8
[ -L "$settings" ] && [ ! -e "$WORK/dotfiles/settings.json" ] || { echo "a dangling link was replaced" >&2; exit 1; }
rm "$settings"

# --- Huge files: refused before they are read, under a memory limit far below their size -------
# AddressSanitizer reserves terabytes of address space for its shadow memory, so a sanitizer
# build runs these without the limit (they still check that the file is refused unread).
if grep -qx "TILEBLOOM_SANITIZE:BOOL=ON" "${TILEBLOOM_BUILD:-/nonexistent}/CMakeCache.txt" 2>/dev/null; then
    small_memory() { "$@"; }
else
    small_memory() { (ulimit -v 500000 && exec "$@"); }
fi
truncate -s 3G "$WORK/huge.json"
expect_fail "^error: cannot read $WORK/huge.json: it is larger than 64 MB$" small_memory tilebloomctl validate "$WORK/huge.json"
truncate -s 3G "$LAYOUT"
small_memory tilebloomctl load > /dev/null 2> "$WORK/load.err" || { echo "load failed on a huge layout file" >&2; exit 1; }
grep -q "^The layout file could not be read (it is larger than 64 MB); it was kept as $LAYOUT.unreadable-" "$WORK/load.err" \
    || { echo "unexpected load warning: $(cat "$WORK/load.err")" >&2; exit 1; }
truncate -s 3G "$settings"
expect_out "5" small_memory tilebloomctl config get tilebloom.rows
grep -qx "warning: settings file $settings cannot be read (it is larger than 64 MB); using the defaults" "$WORK/stderr" \
    || { echo "no warning for a huge settings file: $(cat "$WORK/stderr")" >&2; exit 1; }
rm -f "$settings" "$WORK/huge.json" "$LAYOUT".unreadable-*

# --- A full disk and a read-only folder: the save fails, says so, and changes nothing ----------
# Small file systems of our own need a private mount namespace.
namespace=()
for candidate in "unshare --mount" "unshare --user --map-root-user --mount"; do
    if $candidate true 2> /dev/null; then
        read -r -a namespace <<< "$candidate"
        break
    fi
done
if [ ${#namespace[@]} -eq 0 ]; then
    echo "skipped the full-disk and read-only checks: cannot create a mount namespace here" >&2
    return 0
fi
export -f expect_out expect_fail
"${namespace[@]}" bash -euo pipefail <<'INSIDE'
config=$XDG_CONFIG_HOME/Tilebloom data=$XDG_DATA_HOME/Tilebloom
settings=$config/defaults.json LAYOUT=$data/tilebloom_data.json
mount -t tmpfs -o size=64k tmpfs "$config"
mount -t tmpfs -o size=64k tmpfs "$data"
fill() { dd if=/dev/zero of="$1/filler" bs=4096 2> /dev/null || true; }
no_leftovers() { ! ls "$1" | grep -q 'tmp-' || { echo "a temporary file was left in $1" >&2; exit 1; }; }

expect_out "" tilebloomctl config set tilebloom.rows 7
cp "$settings" "$WORK/settings.before"
fill "$config"
expect_fail '^error: settings not saved: Cannot write .*: No space left on device$' tilebloomctl config set tilebloom.rows 8
cmp "$settings" "$WORK/settings.before"
no_leftovers "$config"
expect_out "7" tilebloomctl config get tilebloom.rows

echo '[]' > "$LAYOUT"
cp "$LAYOUT" "$WORK/layout.before"
fill "$data"
expect_fail '^error: Cannot write .*: No space left on device$' tilebloomctl reconcile --write
expect_fail '^error: Cannot write .*: No space left on device$' tilebloomctl import "$WORK/empty.json"
cmp "$LAYOUT" "$WORK/layout.before"
no_leftovers "$data"

# A read-only folder; with a damaged file, the warning and the error agree.
rm "$config/filler"
mount -o remount,ro "$config"
expect_fail '^error: settings not saved: Cannot create a temporary file in .*: Read-only file system$' \
    tilebloomctl config set tilebloom.rows 6
mount -o remount,rw "$config"
echo '{"tilebloom.rows": 8,' > "$settings"
mount -o remount,ro "$config"
status=0
tilebloomctl config set tilebloom.rows 6 2> "$WORK/err" || status=$?
expected="warning: settings file $settings is damaged (not valid JSON (unterminated object at offset 22)); using the defaults
error: settings not saved: cannot keep the unreadable settings file $settings aside: Read-only file system"
[ "$status" -eq 1 ] && [ "$(cat "$WORK/err")" = "$expected" ] \
    || { echo "status $status, stderr: $(cat "$WORK/err")" >&2; exit 1; }
[ "$(cat "$settings")" = '{"tilebloom.rows": 8,' ] || { echo "the damaged file changed" >&2; exit 1; }
INSIDE
