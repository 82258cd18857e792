#!/bin/sh
# Interrupted saves: for a face document, a fashion document and the preferences file, a program
# saves one of two looks over one file again and again and is killed with SIGKILL at a random
# moment; after every kill the file must be, byte for byte, the old or the new look, and the
# title's reader must open it. Temporary files a kill leaves behind are counted and removed (the
# scrapbook never lists them). Prints the trials and their outcomes; fails on a torn file.
# Usage: save_trials.sh E2E_SAVE_TRIAL [TRIALS per kind, default 40]
set -u
trial=$1
count=${2:-40}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvella-saves-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
fail=0

# A random pause of 0 to 0.4 s, in milliseconds.
pause_ms() {
    od -An -tu2 -N2 /dev/urandom | awk '{ print $1 % 400 }'
}

for kind in face fashion prefs; do
    dir=$scratch/$kind
    mkdir -p "$dir/a" "$dir/b" "$dir/t"
    if [ $kind = prefs ]; then
        name=CorvellaPreferences.cfg
        refA=$dir/a refB=$dir/b target=$dir/t
    else
        name=look.$([ $kind = face ] && echo cvb || echo cvf)
        refA=$dir/a/$name refB=$dir/b/$name target=$dir/t/$name
    fi
    "$trial" reference $kind "$refA" "$refB" || { echo "save trials: $kind: the looks could not be written" >&2; exit 1; }
    [ $kind = prefs ] && refA=$refA/$name refB=$refB/$name
    cp "$refA" "$dir/t/$name"
    old=0 new=0 torn=0 unread=0 temps=0 i=0
    while [ $i -lt "$count" ]; do
        "$trial" write $kind "$target" &
        pid=$!
        sleep "$(awk -v ms="$(pause_ms)" 'BEGIN { printf "%.3f", ms / 1000 }')"
        kill -KILL $pid 2>/dev/null
        wait $pid 2>/dev/null
        if cmp -s "$dir/t/$name" "$refA"; then
            old=$((old + 1))
        elif cmp -s "$dir/t/$name" "$refB"; then
            new=$((new + 1))
        else
            torn=$((torn + 1))
            fail=1
        fi
        "$trial" open $kind "$target" || { unread=$((unread + 1)); fail=1; }
        for t in "$dir/t"/.cvsave-*; do
            [ -e "$t" ] || continue
            temps=$((temps + 1))
            rm -f "$t"
        done
        i=$((i + 1))
    done
    echo "save trials: $kind: $count kills: $old look A, $new look B, $torn torn, $unread unreadable, $temps temporary files left"
done
exit $fail
