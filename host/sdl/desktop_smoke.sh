#!/bin/sh
# The desktop smoke test: starts the real program on the SDL backend under a virtual X server,
# waits for the first frame it presented, checks that the frame shows the stage (640x480, the
# stage's green where nothing is drawn), then asks it to close as the desktop would (SIGTERM
# reaches SDL as a quit request, which goes down the close road) and expects a clean exit.
# Usage: desktop_smoke.sh PROGRAM [FRAME-FILE]
set -u
program=$1
frame=${2:-${TMPDIR:-/tmp}/corvella-smoke-$$.ppm}

if [ -z "${CORVELLA_SMOKE_INNER:-}" ]; then
    command -v xvfb-run >/dev/null 2>&1 || { echo "desktop_smoke: xvfb-run is missing" >&2; exit 1; }
    CORVELLA_SMOKE_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" "$program" "$frame"
fi

rm -f "$frame"
CORVELLA_FIRST_FRAME=$frame "$program" &
pid=$!
i=0
while [ ! -s "$frame" ] && [ $i -lt 150 ] && kill -0 $pid 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
done
# The frame file is written whole before the program goes on; give it a moment to be closed.
sleep 0.3
if [ ! -s "$frame" ]; then
    echo "desktop_smoke: no frame was presented" >&2
    kill $pid 2>/dev/null
    wait $pid
    exit 1
fi
kill -TERM $pid
wait $pid
status=$?

fail=0
header=$(head -c 15 "$frame" | tr '\n' ' ')
if [ "$header" != "P6 640 480 255 " ]; then
    echo "desktop_smoke: unexpected frame header '$header'" >&2
    fail=1
fi
# Corners of the stage, away from the cursor: the stage's green background.
for at in "10 10" "630 10" "10 470" "630 470"; do
    set -- $at
    rgb=$(od -An -tu1 -j $((15 + ($2 * 640 + $1) * 3)) -N3 "$frame" | tr -s ' ' | sed 's/^ //')
    if [ "$rgb" != "0 255 0" ]; then
        echo "desktop_smoke: pixel ($1, $2) is '$rgb', not the stage's green" >&2
        fail=1
    fi
done
rm -f "$frame"
if [ $status -ne 0 ]; then
    echo "desktop_smoke: the program ended with status $status" >&2
    fail=1
fi
exit $fail
