#!/usr/bin/env bash
# Set-up, build, and the whole test suite under Wine (with a private Xvfb when
# there is no display). Test results and screenshots: build/artifacts/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KW_BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"
rm -rf "$build/artifacts/results"
"$here/scripts/with-display.sh" ctest --test-dir "$build" -j "$(nproc)" --output-on-failure "$@"
