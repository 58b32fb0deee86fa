#!/usr/bin/env bash
# One small real file of every format the image-file source knows, written by
# Debian's tools, for detection and decoding through the source.
# Usage: make-data.sh OUTDIR   (files go to OUTDIR/file_source/)
set -euo pipefail
out="$1/file_source"
rm -rf "$out"
mkdir -p "$out"
cd "$out"
exec 2>"$out/tools.log"

convert -size 40x30 gradient:red-blue -depth 8 base.ppm
convert base.ppm -colorspace Gray -depth 8 gray.pgm

convert base.ppm -quality 90 photo.jpg
convert base.ppm BMP3:pic.bmp
convert base.ppm pic.png
convert base.ppm \( base.ppm -negate \) -delay 10 anim.gif
convert base.ppm pic.pcx
cp pic.pcx PHOTO.PCX
convert base.ppm -compress none pic.tif
cp pic.tif pic.TIFF
opj_compress -i base.ppm -o pic.jp2 -n 3 >/dev/null
opj_compress -i base.ppm -o stream.j2k -n 3 >/dev/null
cp stream.j2k pic.jpc
convert gray.pgm pic.pgx
cp base.ppm pic.ppm
convert base.ppm -compress none plain.ppm
cp gray.pgm pic.pgm
convert base.ppm -monochrome pic.pbm
convert base.ppm pic.ras
convert base.ppm pic.tga
convert base.ppm -resize 32x32! \( base.ppm -resize 16x16! \) pic.ico
convert base.ppm -resize 32x32! cur:pic.cur
# The writer leaves the icon type (1) in the header; a cursor file says 2.
printf '\x02' | dd of=pic.cur bs=1 seek=2 conv=notrunc status=none
# A PNG under a foreign extension: magic numbers decide.
cp pic.png png-named.pcx
