#!/usr/bin/env bash
# Real pictures for the drawing tests, made by ImageMagick, with the results
# ImageMagick gives for the same copies: flipped (image surfaces take rows
# bottom row first), scaled up by whole factors, and cropped.
#   make-data.sh OUTDIR
set -euo pipefail
out="$1/drawing"
mkdir -p "$out"
cd "$out"

# The built-in rose (70 x 46), a gradient of odd width (rows need padding),
# and a plasma with a fixed seed.
convert rose: -depth 8 rose.ppm
convert -size 61x37 gradient:red-blue -depth 8 gradient.ppm
convert -seed 7 -size 48x40 plasma:fractal -depth 8 plasma.ppm

for name in rose gradient plasma; do
    convert "$name.ppm" -flip -depth 8 "$name-flip.ppm"
    convert "$name.ppm" -sample 200% -depth 8 "$name-x2.ppm"
    convert "$name.ppm" -sample 300%x100% -depth 8 "$name-x3w.ppm"
    convert "$name.ppm" -crop 30x20+10+5 +repage -depth 8 "$name-crop.ppm"
done
