#!/usr/bin/env bash
# Real pictures for the compositing, region and conversion tests, made by
# ImageMagick and netpbm, with ImageMagick's own results of the operations
# the tests repeat. Usage: make-data.sh OUTDIR (writes OUTDIR/images/).
set -euo pipefail
out="$1/images"
mkdir -p "$out"
cd "$out"
IM=$(command -v convert-im6.q16 || command -v convert)

# Inputs. Plasma is random; its seed only keeps reruns alike, since the
# expected results below are made from the same files.
"$IM" -size 64x48 -seed 7 plasma: -depth 8 base.ppm
# Alpha from 255 on the top row down to 0 on the bottom one.
"$IM" -size 40x30 -seed 3 plasma: \( -size 40x30 gradient:white-black \) \
    -alpha off -compose CopyOpacity -composite -depth 8 overlay.pam
pgmramp -diag 24 16 | pgmtoppm '#102030-#f0e0d0' > ramp.ppm
# The library's transparency backdrop: white and grey (205) squares of 8.
"$IM" -size 37x29 xc: -fx '((floor(i/8)+floor(j/8))%2) ? 205/255 : 1' \
    -depth 8 -type TrueColor checker.ppm

over() { # base overlay x y result
    "$IM" "$1" "$2" -geometry "$3$4" -compose Over -composite -depth 8 -type TrueColor "$5"
}
over base.ppm overlay.pam +10 +5 over_alpha.ppm
over base.ppm overlay.pam -7 -4 over_alpha_neg.ppm
over base.ppm ramp.ppm +50 +40 over_opaque.ppm
over checker.ppm overlay.pam +3 +2 checker_over.ppm

"$IM" base.ppm -crop 20x10+5+3 +repage -depth 8 crop.ppm
"$IM" base.ppm -separate -swap 0,2 -combine -depth 8 -type TrueColor swapped.ppm
"$IM" base.ppm -define bmp:subtype=RGB565 base565.bmp
"$IM" base.ppm -define bmp:subtype=RGB555 base555.bmp
# ImageMagick's own reading of the 16-bit files, for the row converters.
"$IM" base565.bmp -depth 8 -type TrueColor base565.ppm
"$IM" base555.bmp -depth 8 -type TrueColor base555.ppm
