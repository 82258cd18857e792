#!/bin/sh
# The program's CPU while its stage sits idle under a virtual X server, beside a process that
# spins one core, both read from /proc over the same window (10 s unless told). Three windows on
# each of two scenes: the main menu (its idle movie loops) and the credits (still), reached with
# xdotool clicks; prints each share of a core, the ratio program / spinner, and per scene the
# ratios' min and median.
# Usage: idle_cpu.sh PROGRAM [SECONDS] [REPETITIONS]
set -u
program=$1
window=${2:-10}
repeats=${3:-3}

if [ -z "${CORVELLA_IDLE_INNER:-}" ]; then
    for tool in xvfb-run xdotool; do
        command -v $tool >/dev/null 2>&1 || { echo "idle_cpu: $tool is missing" >&2; exit 1; }
    done
    CORVELLA_IDLE_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" "$program" "$window" "$repeats"
fi

# User and system time of a process in clock ticks (fields 14 and 15; the name has no blanks).
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
frame=${TMPDIR:-/tmp}/corvella-idle-$$.ppm

rm -f "$frame"
# The audio device's complaints on a machine without one are not the measure's business.
CORVELLA_FIRST_FRAME=$frame "$program" 2>/dev/null &
pid=$!
i=0
while [ ! -s "$frame" ] && [ $i -lt 150 ] && kill -0 $pid 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
done
rm -f "$frame"
if ! kill -0 $pid 2>/dev/null; then
    echo "idle_cpu: the program did not start" >&2
    exit 1
fi
# The splash gives way to the main menu by itself; its intro movie plays once, then the idle loop.
# The pointer rests where no button shows its caption.
xdotool mousemove 512 300 >/dev/null 2>&1
sleep 25

sh -c 'while :; do :; done' &
spinner=$!

# measure LABEL: the windows, then the min and median of the ratios.
measure() {
    ratios=""
    n=0
    while [ $n -lt "$repeats" ]; do
        p0=$(ticks $pid)
        s0=$(ticks $spinner)
        sleep "$window"
        p1=$(ticks $pid)
        s1=$(ticks $spinner)
        ratio=$(awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) 'BEGIN { printf("%.4f", (s > 0) ? p / s : 0) }')
        awk -v l="$1" -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v hz="$hz" -v w="$window" -v r="$ratio" \
            'BEGIN { printf "idle_cpu: %s: program %.4f core, spinner %.4f core, ratio %s\n", l, p / hz / w, s / hz / w, r }'
        ratios="$ratios $ratio"
        n=$((n + 1))
    done
    echo "$ratios" | tr ' ' '\n' | grep . | sort -n |
        awk -v l="$1" -v goal="$2" '{ v[NR] = $1 } END { printf "idle_cpu: %s: ratio min %s median %s%s\n", l, v[1], v[int((NR + 1) / 2)], goal }'
}

measure "main menu" ""
# The credits button of the 640x480 stage, centred on the 1024x768 screen; the pointer then rests
# away from the page buttons.
xdotool mousemove $((192 + 568)) $((144 + 429)) click 1 >/dev/null 2>&1
sleep 1
xdotool mousemove 512 400 >/dev/null 2>&1
sleep 2
measure "credits" " (goal <= 0.02)"
kill $spinner
kill -TERM $pid
wait $pid 2>/dev/null
