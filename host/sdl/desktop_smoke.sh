#!/bin/sh
# The desktop smoke test: starts the real program on the SDL backend under a virtual X server,
# captures the X server's own screen (the root window, with xwd) until the program's window shows
# the stage (drawn pixels in the stage's four corners, the server's black around the window): the
# splash. Two key presses (xdotool) skip the splash picture and the logo movie, and the main menu
# must show well before the splash picture's three seconds would have run out. Then the program is
# asked to close as the desktop would (SIGTERM reaches SDL as a quit request, which goes down the
# close road) and must end cleanly.
# Usage: desktop_smoke.sh PROGRAM
set -u
program=$1

if [ -z "${CORVELLA_SMOKE_INNER:-}" ]; then
    for tool in xvfb-run xwd xdotool; do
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

# The sample main menu's lower corners are rose (more red than blue); the splash picture's and the
# backdrop's are violet.
rose() {
    echo "$1" | awk '{ exit !($1 > $3) }'
}
menu_shown() {
    xwd -root -silent >"$shot" 2>/dev/null || return 1
    rose "$(pixel 202 614)" && rose "$(pixel 822 614)"
}

# Waits up to $1 tenths of a second for the test $2, while the program runs.
await() {
    n=0
    while [ $n -lt "$1" ] && kill -0 $pid 2>/dev/null; do
        $2 && return 0
        sleep 0.1
        n=$((n + 1))
    done
    return 1
}

"$program" &
pid=$!
fail=0
if ! await 150 stage_shown; then
    echo "desktop_smoke: the screen never showed the stage's window" >&2
    [ -s "$shot" ] && for at in "202 154" "5 5"; do set -- $at; echo "  ($1, $2): $(pixel $1 $2)" >&2; done
    fail=1
elif menu_shown; then
    echo "desktop_smoke: the main menu showed before the splash" >&2
    fail=1
else
    # The first press ends the splash picture and starts the movie; the second ends the movie.
    xdotool key space
    sleep 0.3
    xdotool key space
    if ! await 20 menu_shown; then
        echo "desktop_smoke: two key presses did not lead to the main menu" >&2
        [ -s "$shot" ] && for at in "202 614" "822 614"; do set -- $at; echo "  ($1, $2): $(pixel $1 $2)" >&2; done
        fail=1
    fi
fi
kill -TERM $pid 2>/dev/null
wait $pid
status=$?
if [ $status -ne 0 ]; then
    echo "desktop_smoke: the program ended with status $status" >&2
    fail=1
fi
exit $fail
