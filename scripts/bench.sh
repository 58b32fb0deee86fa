#!/usr/bin/env bash
# Builds and runs every benchmark under Wine; each prints its own ratios
# against a peer measured in the same run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KW_BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"
run_all() {
    # Benchmarks that read test files need them made first.
    ctest --test-dir "$build" -R '^data\.' >/dev/null
    while read -r name exe; do
        [ -n "$name" ] || continue
        echo "== $name"
        KW_TESTDATA="Z:$(echo "$build/testdata" | tr / '\\')" "$build/wine-run" "$exe"
    done < "$build/benchmarks.txt"
}
export -f run_all
export build
KW_WINEPREFIXES="$build/wineprefix" "$here/scripts/with-display.sh" bash -c run_all
