# tilebloomctl touch-replay: recorded contact frames through the pinch and swipe detectors.
frames=$TILEBLOOM_FIXTURES/input

# Four fingers closing in: one live pinchIn on the 24th frame (5 steady, 12 warm-up, 8 samples
# less the frame that started the session); nothing is added after the last frame.
expect_out "pinchIn fingers=4 frames=20 delta=-0.0515" tilebloomctl touch-replay "$frames/pinch-in-4.frames"
expect_out "pinchIn fingers=4 frames=20 delta=-0.0515" tilebloomctl touch-replay "$frames/pinch-in-4.frames" --fingers 4
# With three fingers required, four never make a session.
expect_out "" tilebloomctl touch-replay "$frames/pinch-in-4.frames" --fingers 3

# Two fingers moving right 0.01 per frame (a hovering third contact does not count); the swipe
# starts once 0.012 is covered and ends when a finger lifts.
expect_out "began dx=0.0200 vx=1.0000
changed dx=0.0300 vx=1.0000
changed dx=0.0400 vx=1.0000
changed dx=0.0500 vx=1.0000
changed dx=0.0600 vx=1.0000
changed dx=0.0700 vx=1.0000
ended dx=0.0700 vx=1.0000" tilebloomctl touch-replay "$frames/swipe-right.frames" --swipe

# A session still running at the end of the file is not classified.
printf '0 1 0.4,0.5,4 0.6,0.5,4 0.5,0.6,4\n' > "$WORK/short.frames"
for i in $(seq 2 30); do printf '%s %s 0.4,0.5,4 0.6,0.5,4 0.5,0.6,4\n' "0.$(printf %02d "$i")" "$i"; done >> "$WORK/short.frames"
expect_out "" tilebloomctl touch-replay "$WORK/short.frames"
printf '0.31 31\n' >> "$WORK/short.frames"
expect_out "other fingers=3 frames=14 delta=0.0000" tilebloomctl touch-replay "$WORK/short.frames"

# Bad input: one line naming the problem, exit status 1.
printf '0.0 1 0.5,0.5,4\n0.1 2 0.5;0.5;4\n' > "$WORK/bad.frames"
expect_fail '^error: line 2: bad contact "0.5;0.5;4" \(expected x,y,state\)$' tilebloomctl touch-replay "$WORK/bad.frames"
printf '1.0 1\n0.5 2\n' > "$WORK/backwards.frames"
expect_fail '^error: line 2: timestamp goes backwards$' tilebloomctl touch-replay "$WORK/backwards.frames"
# A time span the replay clock cannot hold is refused where it is read.
printf '0 1 0.5,0.5,4
1e10 2 0.5,0.5,4
' > "$WORK/far.frames"
expect_fail '^error: line 2: bad timestamp "1e10"$' tilebloomctl touch-replay "$WORK/far.frames"
expect_fail '^error: cannot read .*missing.frames' tilebloomctl touch-replay "$WORK/missing.frames"
expect_fail '^error: --fingers needs a whole number from 1 to 20$' tilebloomctl touch-replay "$frames/pinch-in-4.frames" --fingers 0
expect_fail '^error: touch-replay needs a FILE' tilebloomctl touch-replay
tilebloomctl touch-replay --help | grep -q 'TIMESTAMP FRAME'
