# Helpers for command-line checks. Each prints what differed and exits 1.

# expect_out EXPECTED COMMAND...: the command succeeds and prints exactly EXPECTED on stdout.
expect_out() {
    local expected=$1; shift
    local actual status=0
    actual=$("$@" 2>"$WORK/stderr") || status=$?
    if [ "$status" -ne 0 ] || [ "$actual" != "$expected" ]; then
        echo "FAILED: $*" >&2
        echo "  status: $status, stderr: $(cat "$WORK/stderr")" >&2
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") >&2 || true
        exit 1
    fi
}

# expect_fail STDERR_PATTERN COMMAND...: the command exits 1, prints nothing on stdout and one
# line on stderr matching the extended regular expression.
expect_fail() {
    local pattern=$1; shift
    local out status=0
    out=$("$@" 2>"$WORK/stderr") || status=$?
    local err; err=$(cat "$WORK/stderr")
    if [ "$status" -ne 1 ] || [ -n "$out" ] || [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ] \
        || ! printf '%s\n' "$err" | grep -Eq -- "$pattern"; then
        echo "FAILED (expected failure): $*" >&2
        echo "  status: $status, stdout: $out" >&2
        echo "  stderr: $err" >&2
        exit 1
    fi
}
