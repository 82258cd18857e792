#!/bin/sh
# The desktop run of the recorded session: the headless run first (its checkpoint frames are what
# the desktop frames are compared with), then the real program, copied into a scratch program
# folder with the sample media, on the SDL backend under a virtual X server the size of the stage.
# Frames land in FRAMES/headless (PPM) and FRAMES/desktop (PNG, the headless ones beside them).
# Usage: desktop_run.sh E2E_TESTS DRIVER PROGRAM SAMPLEMEDIA SESSION FRAMES
set -u
tests=$1 driver=$2 program=$3 samplemedia=$4 session=$5 frames=$6

if [ -z "${CORVELLA_E2E_INNER:-}" ]; then
    command -v xvfb-run >/dev/null 2>&1 || { echo "desktop_run: xvfb-run is missing" >&2; exit 1; }
    "$tests" --gtest_filter='SessionTest.*' --gtest_brief=1 || { echo "desktop_run: the headless run failed" >&2; exit 1; }
    CORVELLA_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 640x480x24" sh "$0" "$@"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvella-e2e-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
cp "$program" "$scratch/corvella" || exit 1
"$samplemedia" "$scratch" >/dev/null || exit 1
printf '[GLIMORA]\r\nNotFullScreen=1\r\n' >"$scratch/config.ini"
rm -rf "$frames/desktop"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
"$driver" "$scratch/corvella" "$session" "$frames/headless" "$frames/desktop"
