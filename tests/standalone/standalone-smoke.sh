#!/usr/bin/env bash
# Runs the real standalone program on the current X display with a fresh HOME:
# a "TAVO" window appears, holding the editor at its full size; closing it through
# the window manager ends the program with status 0 and leaves the properties file
# with the state, the device setup and the window position; a second start opens
# the window where the first one was.
# Exits 77 (skipped) without a display.
set -u
exe="$1"
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 77; }
command -v xdotool >/dev/null && command -v wmctrl >/dev/null || { echo "xdotool/wmctrl missing"; exit 1; }

# JUCE needs a running window manager (it exits on an X error without one), and
# the run may have started it just before this script: wait until it has taken over.
for _ in $(seq 1 100); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.1
done
wmctrl -m >/dev/null 2>&1 || { echo "FAIL: no window manager on the display"; exit 1; }

home=$(mktemp -d "${TMPDIR:-/tmp}/tavo-smoke-XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME="$home"
unset XDG_CONFIG_HOME XDG_DOCUMENTS_DIR
# The program fetches notices at start: point the service, and the HTTP client's
# proxy, at a closed loopback port so nothing leaves the machine.
mkdir -p "$home/Documents/Velmora/Settings"
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<VELMORA_GLOBAL_SETTINGS VL-pnService="http://127.0.0.1:9/"/>\r\n' \
    >"$home/Documents/Velmora/Settings/Velmora.vls"
export http_proxy=http://127.0.0.1:9/ https_proxy=http://127.0.0.1:9/ all_proxy=http://127.0.0.1:9/
export no_proxy=127.0.0.1,localhost,::1
props="$home/.config/Velmora/TAVO.settings"

fail() { echo "FAIL: $*"; [ -f "$home/log" ] && tail -20 "$home/log"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

start() {
    "$exe" >"$home/log" 2>&1 &
    pid=$!
    wid=""
    for _ in $(seq 1 300); do
        wid=$(xdotool search --onlyvisible --name '^TAVO$' 2>/dev/null | head -n 1)
        [ -n "$wid" ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "program ended before its window appeared"
        sleep 0.1
    done
    fail "no TAVO window within 30 s"
}

close_and_wait() {
    wmctrl -i -c "$wid" || fail "window manager could not close the window"
    for _ in $(seq 1 300); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            [ "$status" -eq 0 ] || fail "exit status $status"
            return 0
        fi
        sleep 0.1
    done
    fail "program did not end within 30 s of closing"
}

position() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p'; }
size() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p'; }

start
# The editor's 1200 x 625 inside the window's own frame: 4-pixel borders and a 26-pixel title bar.
# A loaded machine may map the window before the editor has sized it: wait for the size.
for _ in $(seq 1 100); do
    read -r w h < <(size)
    [ "$w" = 1208 ] && [ "$h" = 659 ] && break
    sleep 0.1
done
[ "$w" = 1208 ] && [ "$h" = 659 ] || fail "window is ${w}x${h}, expected 1208x659 around a 1200x625 editor"
xdotool windowmove "$wid" 137 91
sleep 1
close_and_wait

[ -f "$props" ] || fail "no properties file at $props"
for key in filterState audioSetup windowX windowY; do
    grep -q "name=\"$key\"" "$props" || fail "properties file lacks $key"
done
saved_x=$(sed -n 's/.*name="windowX" val="\([0-9-]*\)".*/\1/p' "$props")
saved_y=$(sed -n 's/.*name="windowY" val="\([0-9-]*\)".*/\1/p' "$props")
[ "$saved_x" = 137 ] && [ "$saved_y" = 91 ] || fail "saved position $saved_x,$saved_y, expected 137,91"

start
# A loaded machine may map the window before the program has placed it: wait for the place.
for _ in $(seq 1 50); do
    read -r x y < <(position)
    [ "$x" = 137 ] && [ "$y" = 91 ] && break
    sleep 0.1
done
[ "$x" = 137 ] && [ "$y" = 91 ] || fail "second start at $x,$y, expected 137,91"
close_and_wait
echo "standalone smoke test passed"
