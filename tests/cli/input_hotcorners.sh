# tilebloomctl hotcorners: zones of the selected outer corners, and one report per entry.

# Two displays side by side (an empty one between them in the list, counted but without zones):
# the corners where they meet are not zones.
expect_out "zone 0 topLeft
zone 0 bottomLeft
zone 2 topRight
zone 2 bottomRight
fire 1
fire 8
fire 1" sh -c 'printf "0,0\n5,5\n500,500\n1919,0\n1921,0\n3199,1079\n960,540\n10,10\n" |
    tilebloomctl hotcorners --displays "0,0,1920,1080;1920,0,0,0;1920,0,1280,1080" --corners 15'

# Only the bottom-right corner of a single display; dragging along the zone fires once.
expect_out "zone 0 bottomRight
fire 8" sh -c 'printf "1279,1023\n1275,1020\n1270,1014\n" | tilebloomctl hotcorners --displays "0,0,1280,1024" --corners 8'

# Moving from one corner straight to another fires the new one.
expect_out "zone 0 topLeft
zone 0 topRight
fire 1
fire 2" sh -c 'printf "0,0\n799,0\n" | tilebloomctl hotcorners --displays "0,0,800,600" --corners 3'

expect_out "" sh -c 'printf "0,0\n" | tilebloomctl hotcorners --displays "0,0,800,600" --corners 0'

# Bad input.
expect_fail '^error: display 1: expected X,Y,W,H, got "1,2,3"$' tilebloomctl hotcorners --displays "0,0,1,1;1,2,3" --corners 1
expect_fail '^error: --corners needs a bit set from 0 to 15$' tilebloomctl hotcorners --displays "0,0,1,1" --corners 16
expect_fail '^error: hotcorners needs --displays and --corners' tilebloomctl hotcorners --corners 1
out=$(printf '0,0\nten,10\n' | tilebloomctl hotcorners --displays "0,0,800,600" --corners 1 2>"$WORK/err") && exit 1
[ "$out" = "zone 0 topLeft
fire 1" ] || { echo "unexpected output: $out" >&2; exit 1; }
grep -qx 'error: line 2: expected x,y, got "ten,10"' "$WORK/err" || { cat "$WORK/err" >&2; exit 1; }
