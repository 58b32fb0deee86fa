#!/usr/bin/env bash
# Runs a Windows program of this build under Wine in a prefix of its own, a
# fresh copy of the build's, for tests that need what the shared prefix can't
# give:
#   - drive T:, a 2 MB tmpfs that fills up (only as root, who may mount);
#   - as root, a wineserver without the capabilities that let root past file
#     modes, so that read-only and unreadable files are refused as they are for
#     any user (Wine's server opens the files, so it is the one to restrict).
#   scripts/wine-isolated.sh BUILD program.exe [arguments...]
set -euo pipefail
build=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
"$here/wine-prefix.sh" "$build"

export WINEPREFIX="$build/wineprefix-isolated" WINEARCH=win32 WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=;winemenubuilder.exe=d};winedbg.exe=d"
export HOME="$build/winehome"
drive="$build/isolated-drive"

restrict=()
if [ "$(id -u)" = 0 ]; then
    restrict=(setpriv --bounding-set -dac_override,-dac_read_search)
fi

clean() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    if mountpoint -q "$drive"; then
        umount "$drive"
    fi
    rm -rf "$WINEPREFIX"
}
trap clean EXIT
# A run that was killed may have left its server, drive and prefix behind.
clean

cp -a "$build/wineprefix" "$WINEPREFIX"
rm -f "$WINEPREFIX/dosdevices/t:"
mkdir -p "$drive"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=2m tmpfs "$drive"; then
    ln -s "$drive" "$WINEPREFIX/dosdevices/t:"
fi

# As in wine-prefix.sh: the server and Wine's services must not hold the
# caller's output open; they start restricted, and every process after them.
"${restrict[@]}" setsid wineserver -p </dev/null >/dev/null 2>&1 || true
"${restrict[@]}" setsid wine cmd /c exit </dev/null >/dev/null 2>&1 || true
status=0
"${restrict[@]}" wine "$@" || status=$?
exit $status
