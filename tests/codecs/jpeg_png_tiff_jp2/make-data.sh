#!/usr/bin/env bash
# Test files for the JPEG, PNG, TIFF and JPEG 2000 decoders, made by Debian's
# own tools (ImageMagick, netpbm, libtiff's tools, OpenJPEG's tools), with the
# reference pixels those tools decode beside them.
# Usage: make-data.sh OUTDIR  (writes OUTDIR/jpeg_png_tiff_jp2/)
set -euo pipefail
out="$1/jpeg_png_tiff_jp2"
rm -rf "$out"
mkdir -p "$out"
cd "$out"
im=/usr/bin/convert

# Sources: a 101 x 50 colour picture (odd width, for the row rounding), its
# grey version, an alpha mask, and 2400 x 2000 pictures for the benchmark.
$im -seed 7 -size 101x50 plasma:red-blue -depth 8 base.ppm
$im base.ppm -colorspace gray -depth 8 grey.pgm
$im -size 101x50 gradient:black-white -depth 8 alpha.pgm
$im -seed 3 -size 2400x2000 plasma:green-yellow -depth 8 big.ppm
pnmquant 16 base.ppm > quant16.ppm 2>/dev/null
pnmquant 200 base.ppm > quant200.ppm 2>/dev/null
$im base.ppm -threshold 50% bw.pbm
# 16-bit versions whose low bytes vary, so no tool can store them in 8 bits;
# their high bytes are the 8-bit pictures.
python3 - <<'PY'
def widen(src, dst):
    data = open(src, 'rb').read()
    magic, dims, maxval, pixels = data.split(b'\n', 3)
    w = int(dims.split()[0])
    out = bytearray()
    for i, v in enumerate(pixels):
        out += bytes((v, (i * 37 + i // w) & 0xFF))
    open(dst, 'wb').write(magic + b'\n' + dims + b'\n65535\n' + bytes(out))
widen('base.ppm', 'rgb16.ppm')
widen('grey.pgm', 'grey16.pgm')
PY

# ---------------------------------------------------------------- JPEG
$im base.ppm -quality 90 -density 72 -units PixelsPerInch colour.jpg
$im grey.pgm -quality 90 grey.jpg
$im base.ppm -quality 90 -interlace JPEG progressive.jpg
$im base.ppm -colorspace cmyk -quality 90 cmyk.jpg
$im big.ppm -quality 90 big.jpg
# Flat 4000 x 4000 pictures: as little data a block as real files have.
$im -size 4000x4000 xc:'#336699' -quality 90 flat.jpg
$im -size 4000x4000 xc:'#336699' -quality 90 -interlace JPEG flat-progressive.jpg
size=$(stat -c %s colour.jpg)
head -c $((size / 2)) colour.jpg > truncated.jpg
for f in colour grey progressive truncated; do
    $im $f.jpg -depth 8 rgb:$f.jpg.rgb
done
$im cmyk.jpg -depth 8 cmyk:cmyk.jpg.cmyk

# ---------------------------------------------------------------- PNG
pnmtopng base.ppm > rgb8.png
pnmtopng -alpha=alpha.pgm base.ppm > rgba8.png
pnmtopng quant16.ppm > palette.png
# The most common colour of the palette picture becomes transparent.
transparent=$(python3 - <<'PY'
from collections import Counter
data = open('quant16.ppm', 'rb').read()
# pnmquant writes "P6\n101 50\n255\n" before the samples.
pixels = data[data.index(b'255\n') + 4:]
rgb = Counter(pixels[i:i + 3] for i in range(0, len(pixels), 3)).most_common(1)[0][0]
print('rgb:%02x/%02x/%02x' % tuple(rgb))
PY
)
pnmtopng -transparent="$transparent" quant16.ppm > palette-trns.png
echo "$transparent" > palette-trns.txt
pnmtopng rgb16.ppm > rgb16.png
pnmtopng grey.pgm > grey8.png
pamdepth 15 grey.pgm > grey4.pgm
pnmtopng grey4.pgm > grey4.png
pnmtopng -interlace -alpha=alpha.pgm base.ppm > interlaced-rgba.png
pnmtopng -interlace quant16.ppm > interlaced-palette.png
pnmtopng -interlace grey.pgm > interlaced-grey.png
pnmtopng -interlace grey4.pgm > interlaced-grey4.png
pnmtopng -gamma 1.0 base.ppm > gamma1.png
pnmtopng big.ppm > big.png
# The PNG signature and IHDR of rgb8.png and nothing else.
head -c 33 rgb8.png > header-only.png

# ---------------------------------------------------------------- TIFF
$im base.ppm -compress none rgb.tif
tiffcp -c lzw rgb.tif rgb-lzw.tif
tiffcp -c packbits rgb.tif rgb-packbits.tif
tiffcp -p separate rgb.tif planar.tif
tiffcp -p separate -c lzw rgb.tif planar-lzw.tif
$im base.ppm alpha.pgm -alpha off -compose CopyOpacity -composite -compress none rgba.tif
pnmtotiff -indexbits=8 quant200.ppm > palette8.tif 2>/dev/null
pnmtotiff -indexbits=4 quant16.ppm > palette4.tif 2>/dev/null
pamtotiff -minisblack grey.pgm > grey8.tif
pamtotiff -miniswhite grey.pgm > grey8-white.tif
pamtotiff -minisblack grey4.pgm > grey4.tif
pamtotiff -minisblack grey16.pgm > grey16.tif
pamtotiff -truecolor rgb16.ppm > rgb16.tif
pamtotiff -miniswhite bw.pbm > bw-white.tif
pamtotiff -minisblack bw.pbm > bw-black.tif
pamtotiff -g3 bw.pbm > bw-g3.tif
pamtotiff -g4 bw.pbm > bw-g4.tif
pamtotiff -g4 -minisblack bw.pbm > bw-g4-black.tif
$im base.ppm -colorspace cmyk -compress none cmyk.tif
$im cmyk.tif -depth 8 cmyk:cmyk.tif.cmyk
$im base.ppm -units PixelsPerCentimeter -density 118.11 -compress none res-cm.tif
$im base.ppm -units PixelsPerInch -density 300 -compress none res-inch.tif
tiffcp rgb.tif grey8.tif multipage.tif
tiffcp -c zip rgb.tif deflate.tif
tiffcp -c jpeg -r 16 rgb.tif jpeg.tif
tiffcp -t -w 16 -l 16 rgb.tif tiled.tif
$im big.ppm -compress none big-none.tif
tiffcp -c lzw big-none.tif big.tif
rm -f big-none.tif
# The file is cut before its directory (libtiff writes it last).
size=$(stat -c %s rgb.tif)
head -c $((size * 2 / 3)) rgb.tif > truncated.tif
# The last strip of the LZW file points far past the end of the file.
python3 - <<'PY'
import struct
data = bytearray(open('rgb-lzw.tif', 'rb').read())
order = '<' if data[:2] == b'II' else '>'
ifd = struct.unpack(order + 'I', data[4:8])[0]
count = struct.unpack(order + 'H', data[ifd:ifd + 2])[0]
for i in range(count):
    entry = ifd + 2 + 12 * i
    tag, kind, n = struct.unpack(order + 'HHI', data[entry:entry + 8])
    if tag != 273:  # StripOffsets
        continue
    size = 2 if kind == 3 else 4
    code = 'H' if kind == 3 else 'I'
    where = entry + 8 if n * size <= 4 else struct.unpack(order + 'I', data[entry + 8:entry + 12])[0]
    last = where + (n - 1) * size
    data[last:last + size] = struct.pack(order + code, 0xFFF0 if kind == 3 else 0x7FFFFF00)
open('bad-strip.tif', 'wb').write(data)
PY

# ---------------------------------------------------------------- JPEG 2000
opj_compress -i base.ppm -o lossless.jp2 >/dev/null
opj_compress -i base.ppm -o lossless.j2k >/dev/null
opj_compress -i base.ppm -o lossy.jp2 -I -r 20 >/dev/null
opj_compress -i base.ppm -o tiled.jp2 -t 64,32 >/dev/null
opj_compress -i grey.pgm -o grey.jp2 >/dev/null
opj_compress -i grey.pgm -o grey.j2k >/dev/null
pamdepth 4095 grey.pgm > grey12.pgm
opj_compress -i grey12.pgm -o grey12.j2k >/dev/null
# 4-bit samples: opj_compress keeps 8 bits for a PGM, so it gets raw bytes.
tail -c $((101 * 50)) grey4.pgm > grey4.raw
opj_compress -i grey4.raw -o grey4.j2k -F 101,50,1,4,u >/dev/null
rm -f grey4.raw
opj_compress -i big.ppm -o big.jp2 >/dev/null
opj_decompress -i lossy.jp2 -o lossy.ppm >/dev/null
# Three components where 1 and 2 are subsampled 2 x 2: raw planes for
# opj_compress, taken from the colour picture (100 x 50 of it).
python3 - <<'PY'
data = open('base.ppm', 'rb').read()
header_end = 0
fields = 0
while fields < 4:
    while data[header_end:header_end + 1].isspace():
        header_end += 1
    while not data[header_end:header_end + 1].isspace():
        header_end += 1
    fields += 1
pixels = data[header_end + 1:]
w, h = 101, 50
planes = bytearray()
planes += bytes(pixels[(y * w + x) * 3] for y in range(h) for x in range(100))
for c in (1, 2):
    planes += bytes(pixels[(y * 2 * w + x * 2) * 3 + c] for y in range(25) for x in range(50))
open('subsampled.raw', 'wb').write(planes)
PY
opj_compress -i subsampled.raw -o subsampled.j2k -F 100,50,3,8,u@1x1:2x2:2x2 >/dev/null
rm -f subsampled.raw
