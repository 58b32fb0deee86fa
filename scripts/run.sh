#!/usr/bin/env bash
# Set-up, build, and the installer run on the bundled sample folder
# (BUILD/installer). With no display it runs under a private Xvfb and writes
# a screenshot to BUILD/artifacts/run-screenshot.png.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KW_BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"
# The wizard's texts are GBK: Wine takes code page 936 from a Chinese locale,
# whatever the caller's is, as the tests run it.
chinese="LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8"
if [ -n "${DISPLAY:-}" ]; then
    "$here/scripts/wine-prefix.sh" "$build"
    env $chinese "$build/wine-run" "$build/installer/Setup.exe"
    exit 0
fi
shot="$build/artifacts/run-screenshot.png"
mkdir -p "$build/artifacts"
run_with_screenshot() {
    env $chinese "$build/wine-run" "$build/installer/Setup.exe" &
    local program=$!
    sleep "${KW_RUN_SECONDS:-6}"
    import -window root "$shot" 2>/dev/null && echo "screenshot: $shot"
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
}
export -f run_with_screenshot
export build shot chinese
KW_WINEPREFIXES="$build/wineprefix" "$here/scripts/with-display.sh" bash -c run_with_screenshot
