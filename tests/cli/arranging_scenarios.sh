# Rearranging as scripts for `tilebloomctl simulate`, each with its expected output. Folder and
# page ids made during a run are random: they print as UUID.
scenarios=$TILEBLOOM_FIXTURES/arranging/scenarios
cd "$scenarios"
count=0
for scenario in *.script; do
    expected_file=${scenario%.script}.expected
    expect_out "$(cat "$expected_file")" bash -c "tilebloomctl simulate '$scenario' |
        sed -E 's/[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}/UUID/g'"
    count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "no scenarios found" >&2; exit 1; }

# Without a drag, print drag shows dashes; drag commands without a drag do nothing.
expect_out "dragged=- source=- hover=-" bash -c 'printf "drag-move 10 10\ndrop\ndrag-end\ndrag-exit\nprint drag\n" | tilebloomctl simulate'
expect_fail '^error: line 1: drag-move takes 2 argument\(s\)$' bash -c 'printf "drag-move 10\n" | tilebloomctl simulate'
expect_fail '^error: line 1: not a whole number: "x"$' bash -c 'printf "drag x\n" | tilebloomctl simulate'
tilebloomctl simulate --help | grep -q 'drag INDEX'

# Huge numbers stand for far off the screen and never overflow on their way to whole numbers
# (the sanitizer build runs these scripts too).
expect_out 'page=0/1 search="" selected=x folder=f edit=off transition=idle' bash -c \
    'printf "layout ../layout.json\nshow\nclick 3\nadvance 0.12\nview 1e300 1e300\nadvance 1\npress 3e11 300\nrelease 3e11 300\nadvance 1\nprint state\n" | tilebloomctl simulate'
