#!/usr/bin/env bash
# Runs a command with an X display (a private Xvfb when none is set, or always
# under CI) and ends every Wine and X process it started, so nothing is left
# holding a caller's output open.
#   scripts/with-display.sh ctest --test-dir build ...
set -uo pipefail

xvfb_pid=""
started_display=""
if [ -z "${DISPLAY:-}" ] || [ -n "${CI:-}" ] || [ -n "${KW_PRIVATE_DISPLAY:-}" ]; then
    for n in $(seq 90 140); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            sleep 0.1
        done
        if kill -0 "$xvfb_pid" 2>/dev/null; then
            started_display=":$n"
            break
        fi
        xvfb_pid=""
    done
    if [ -z "$started_display" ]; then
        echo "with-display.sh: could not start Xvfb" >&2
        exit 1
    fi
    export DISPLAY="$started_display"
fi

stop_all() {
    # Every build prefix this command may have used.
    for prefix in ${KW_WINEPREFIXES:-}; do
        WINEPREFIX="$prefix" wineserver -k </dev/null >/dev/null 2>&1 || true
    done
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
}
trap stop_all EXIT

# Find the build folders the command names, so their wineservers can be stopped.
prefixes=""
prev=""
for a in "$@"; do
    case "$prev" in --test-dir|-B|--build) [ -d "$a" ] && prefixes="$prefixes $(cd "$a" && pwd)/wineprefix" ;; esac
    prev=$a
done
export KW_WINEPREFIXES="${KW_WINEPREFIXES:-}$prefixes"
for prefix in $KW_WINEPREFIXES; do
    "$(dirname "$0")/wine-prefix.sh" "$(dirname "$prefix")" 9>&-
done

"$@"
