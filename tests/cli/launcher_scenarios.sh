# The launcher's behaviours as scripts for `tilebloomctl simulate`, each with its expected output.
scenarios=$TILEBLOOM_FIXTURES/launcher/scenarios
cd "$scenarios"
count=0
for scenario in *.script; do
    expected_file=${scenario%.script}.expected
    expect_out "$(cat "$expected_file")" tilebloomctl simulate "$scenario"
    count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "no scenarios found" >&2; exit 1; }

# Scripts read from standard input too; bad lines stop with the line number.
expect_out "page=0/1 search=\"\" selected=- folder=- edit=off transition=idle" \
    bash -c 'printf "# nothing yet\nprint state\n" | tilebloomctl simulate'
expect_fail '^error: line 2: unknown command "jump"$' bash -c 'printf "show\njump 3\n" | tilebloomctl simulate'
expect_fail '^error: line 1: not a number: "wide"$' bash -c 'printf "view wide 900\n" | tilebloomctl simulate'
expect_fail '^error: line 3: advance takes 0 to 86400 seconds$' bash -c 'printf "show\nadvance 1\nadvance 1e9\n" | tilebloomctl simulate'
expect_fail '^error: line 1: unknown key "home"$' bash -c 'printf "key home\n" | tilebloomctl simulate'
expect_fail '^error: line 1: .*not a layout file' bash -c 'printf "[{}]" > "$WORK/bad.json"; printf "layout %s\n" "$WORK/bad.json" | tilebloomctl simulate'
# A command the state cannot take does nothing.
expect_out "" bash -c 'printf "click 40\nmenu 9\nchoose open\npagedot 7\n" | tilebloomctl simulate'
tilebloomctl simulate --help | grep -q '^usage: tilebloomctl simulate \[SCRIPT\]$'
