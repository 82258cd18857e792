#!/bin/sh
# The desktop smoke test: starts the real program on the SDL backend under a virtual X server,
# captures the X server's own screen (the root window, with xwd) until the program's window shows
# the stage (drawn pixels in the stage's four corners, the server's black around the window), then
# asks the program to close as the desktop would (SIGTERM reaches SDL as a quit request, which goes
# down the close road) and expects a clean exit.
# Usage: desktop_smoke.sh PROGRAM
set -u
program=$1

if [ -z "${CORVELLA_SMOKE_INNER:-}" ]; then
    for tool in xvfb-run xwd; do
        command -v $tool >/dev/null 2>&1 || { echo "desktop_smoke: $tool is missing" >&2; exit 1; }
    done
    CORVELLA_SMOKE_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" "$program"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvella-smoke-XXXXXX") || exit 1
shot=$scratch/root.xwd
trap 'rm -rf "$scratch"' EXIT

# A big-endian 32-bit field of the capture's header at byte $1.
field() {
    od -An -tu1 -j "$1" -N4 "$shot" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'
}

# The colour "r g b" at screen point ($1, $2) of the capture (24- or 32-bit pixels, least byte
# first): after the header and the colour map, rows of bytes-per-line bytes.
pixel() {
    data=$(( $(field 0) + $(field 76) * 12 ))
    od -An -tu1 -j $((data + $2 * $(field 48) + $1 * $(field 44) / 8)) -N3 "$shot" | awk '{ print $3, $2, $1 }'
}

# Something drawn: not the server's black (every scene of the title paints its whole area).
drawn() {
    echo "$1" | awk '{ exit !($1 + $2 + $3 > 24) }'
}

# The window is centred on the 1024x768 screen: probes near the corners of the 640x480 stage, away
# from the cursor, and one outside the window.
stage_shown() {
    xwd -root -silent >"$shot" 2>/dev/null || return 1
    case $(field 44) in 24 | 32) ;; *) return 1 ;; esac
    for at in "202 154" "822 154" "202 614" "822 614"; do
        set -- $at
        drawn "$(pixel $1 $2)" || return 1
    done
    ! drawn "$(pixel 5 5)"
}

"$program" &
pid=$!
i=0
shown=0
while [ $i -lt 150 ] && kill -0 $pid 2>/dev/null; do
    if stage_shown; then
        shown=1
        break
    fi
    sleep 0.1
    i=$((i + 1))
done
fail=0
if [ $shown -ne 1 ]; then
    echo "desktop_smoke: the screen never showed the stage's window" >&2
    [ -s "$shot" ] && for at in "202 154" "5 5"; do set -- $at; echo "  ($1, $2): $(pixel $1 $2)" >&2; done
    fail=1
fi
kill -TERM $pid 2>/dev/null
wait $pid
status=$?
if [ $status -ne 0 ]; then
    echo "desktop_smoke: the program ended with status $status" >&2
    fail=1
fi
exit $fail
