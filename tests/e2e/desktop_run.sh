#!/bin/sh
# The desktop run of the recorded session: the headless run first (its checkpoint frames are what
# the desktop frames are compared with), then the real program, copied into a scratch program
# folder with the sample media, on the SDL backend under a virtual X server the size of the stage.
# Frames land in FRAMES/desktop-headless (PPM) and FRAMES/desktop (PNG, the headless ones beside them).
# Usage: desktop_run.sh E2E_TESTS DRIVER PROGRAM SAMPLEMEDIA SESSION FRAMES
set -u
tests=$1 driver=$2 program=$3 samplemedia=$4 session=$5 frames=$6

if [ -z "${CORVELLA_E2E_INNER:-}" ]; then
    command -v xvfb-run >/dev/null 2>&1 || { echo "desktop_run: xvfb-run is missing" >&2; exit 1; }
    # Both runs use one program folder path: the scrapbook shows it.
    outer=$(mktemp -d "${TMPDIR:-/tmp}/corvella-e2e-XXXXXX") || exit 1
    trap 'rm -rf "$outer"' EXIT
    E2E_PROGRAM_FOLDER="$outer/corvella" E2E_FRAME_FOLDER="$frames/desktop-headless" \
        "$tests" --gtest_filter='SessionTest.*' --gtest_brief=1 ||
        { echo "desktop_run: the headless run failed" >&2; exit 1; }
    rm -rf "$outer/corvella"
    CORVELLA_E2E_INNER="$outer" xvfb-run -a -s "-screen 0 640x480x24" sh "$0" "$@"
    exit $?
fi

# The outer run's folder; started by hand with CORVELLA_E2E_INNER=1, a folder of its own.
outer=$CORVELLA_E2E_INNER
if [ -d "$outer" ]; then
    trap 'rm -rf "$outer/corvella" "$outer/home" "$outer/bin" "$outer/opened.txt"' EXIT
else
    outer=$(mktemp -d "${TMPDIR:-/tmp}/corvella-e2e-XXXXXX") || exit 1
    trap 'rm -rf "$outer"' EXIT
fi
scratch="$outer/corvella"
rm -rf "$scratch"
mkdir -p "$scratch" || exit 1
cp "$program" "$scratch/corvella" || exit 1
"$samplemedia" "$scratch" >/dev/null || exit 1
printf '[GLIMORA]\r\nNotFullScreen=1\r\n' >"$scratch/config.ini"
rm -rf "$frames/desktop"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# A home of its own, so the dialogs' recent files and a print to file stay in the scratch folder,
# and a browser stand-in that writes down the addresses it is handed.
mkdir -p "$outer/home" "$outer/bin" || exit 1
export HOME="$outer/home" E2E_OPENED="$outer/opened.txt"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"$E2E_OPENED"\n' >"$outer/bin/xdg-open"
chmod +x "$outer/bin/xdg-open"
export PATH="$outer/bin:$PATH"
"$driver" "$scratch/corvella" "$session" "$frames/desktop-headless" "$frames/desktop"
