#!/usr/bin/env bash
# Times exec → visible main window for Velmox and for two references, in alternation, under a
# private Xvfb and a private session bus, on a copy of the shipped program folder and on one with 21
# lists of 1,000 entries: a window of as many controls as the main window, reading no file (the floor
# Velmox's controls set), and an empty Qt window. Prints each one's fastest, median and slowest
# start, and each median's ratio to each reference's.
#   bench/startup_ratio.sh [RUNS]        (after scripts/build.sh or scripts/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-31}
build=${BUILD_DIR:-build}
for program in "$build/bench/window_timer" "$build/bench/empty_window" "$build/bench/floor_window" \
               "$build/program/Velmox"; do
    if [ ! -x "$program" ]; then
        echo "startup_ratio.sh: $program is not built; run scripts/build.sh first" >&2
        exit 1
    fi
done
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
work=$(mktemp -d)
xvfb=""
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

# Xvfb takes a display number no other X server holds and names it once it accepts clients; a number
# picked here could be one another server already has, and the times would be that server's.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
if ! read -r -t 30 number <"$work/display" || [ -z "$number" ]; then
    echo "startup_ratio.sh: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$number"
echo "Xvfb on display $DISPLAY"
echo "(each median's ratio to the floor window's and to the empty window's, the last two lines of each table)"

cp -r "$build/program" "$work/shipped"
cp -r "$build/program" "$work/lists"
mkdir -p "$work/lists/data"
for n in $(seq 1 21); do
    for i in $(seq 0 999); do printf 'Организация образования номер %s-%s\r\n' "$n" "$i"; done |
        iconv -f UTF-8 -t CP1251 > "$work/lists/data/$n.txt"
done

# Under a session bus, as on a desktop: without one the first editable combo box waits a few
# milliseconds for the accessibility bridge before the window maps, and the empty window after it.
# The bus daemon's one complaint about the limit of open files it may not raise is left out.
time_starts() {
    dbus-run-session -- "$build/bench/window_timer" "$runs" -- "$1" -- "$build/bench/floor_window" \
        -- "$build/bench/empty_window" 2> >(grep -v "Failed to set fd limit" >&2)
}
echo "shipped program folder:"
time_starts "$work/shipped/Velmox"
echo "21 saved lists of 1,000 entries:"
time_starts "$work/lists/Velmox"
