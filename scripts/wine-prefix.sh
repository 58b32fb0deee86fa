#!/usr/bin/env bash
# Makes BUILD/wineprefix ready (once, under a lock, so parallel tests can share it)
# and starts its wineserver detached from the caller's output, so that no pipe
# of a test runner is held open by it.
set -euo pipefail
build=$1
export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=;winemenubuilder.exe=d}"
# A crash ends the process at once: Wine's debugger would wait for ever,
# holding the test runner's output open.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d"
export HOME="$build/winehome"
mkdir -p "$HOME"
exec 9>"$build/.wineprefix.lock"
flock 9
if [ ! -f "$WINEPREFIX/.ready" ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i </dev/null >"$build/wineboot.log" 2>&1 9>&-
    wineserver -w </dev/null >/dev/null 2>&1 9>&-
    touch "$WINEPREFIX/.ready"
fi
# A persistent server, and the services Wine starts with the first process,
# must not inherit the caller's output: a test runner would wait on it.
setsid wineserver -p </dev/null >/dev/null 2>&1 9>&- || true
setsid wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
