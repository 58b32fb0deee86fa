#!/usr/bin/env bash
# Runs a test-data script unless its output is already there for this very
# version of the script (the data takes real tools some seconds to make).
set -euo pipefail
script=$1 out=$2 name=$3
stamp="$out/.stamp-$name"
sum=$(sha1sum "$script" | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sum" ]; then
    exit 0
fi
rm -f "$stamp"
mkdir -p "$out"
bash "$script" "$out"
echo "$sum" > "$stamp"
