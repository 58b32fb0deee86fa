#!/usr/bin/env bash
# Real PCX, ICO/CUR, PBM/PGM/PPM, PGX and Sun raster files made by Debian's
# tools, each with a reference decode (PPM for colour, PGM for grey, PAM for
# icon frames) written by the tool that knows the format.
# Usage: make-data.sh OUTDIR   (files go to OUTDIR/pcx_ico_pnm/)
set -euo pipefail
out="$1/pcx_ico_pnm"
rm -rf "$out"
mkdir -p "$out"
cd "$out"
exec 2>"$out/tools.log"

# A picture with more than 256 colours and odd sizes (row padding matters in
# every format here).
convert -seed 7 -size 97x61 plasma:fractal -depth 8 base.ppm
ppmtopgm base.ppm > gray.pgm
convert base.ppm -colors 200 +dither -depth 8 few.ppm

# ---- PCX: netpbm and ImageMagick writers, 8 and 24 bits
ppmtopcx -24bit base.ppm > pcx24-netpbm.pcx
pcxtoppm pcx24-netpbm.pcx > pcx24-netpbm.ref.ppm
ppmtopcx -8bit few.ppm > pcx8-netpbm.pcx
pcxtoppm pcx8-netpbm.pcx > pcx8-netpbm.ref.ppm
convert base.ppm pcx24-magick.pcx
convert pcx24-magick.pcx -depth 8 pcx24-magick.ref.ppm
convert few.ppm -type Palette pcx8-magick.pcx
convert pcx8-magick.pcx -depth 8 pcx8-magick.ref.ppm

# ---- ICO and CUR: several sizes and depths; frames as PAM with alpha
convert base.ppm -resize 32x32! small32.ppm
convert small32.ppm -colors 16 \( small32.ppm -resize 16x16! -colors 2 \) \
    \( small32.ppm -resize 24x24! \) \( small32.ppm -colors 200 \) depths.ico
convert base.ppm -resize 48x48! -alpha set -channel A -fx 'i/w' +channel \
    -define icon:auto-resize=48,32,16 alpha.ico
# The 256-pixel entry is PNG-compressed, the 32-pixel one a bitmap.
convert base.ppm -resize 64x64! -alpha set -channel A -fx 'j/h' +channel \
    -define icon:auto-resize=256,32 png256.ico
convert small32.ppm -colors 16 pointer.cur
for f in depths alpha png256 pointer; do
    ext=ico
    [ "$f" = pointer ] && ext=cur
    n=$(identify "$f.$ext" | wc -l)
    for ((i = 0; i < n; i++)); do
        convert "$f.$ext[$i]" -alpha on -depth 8 "$f.$i.ref.pam"
    done
done

# ---- PNM: raw and plain forms of each kind, and 16-bit samples
cp base.ppm ppm-raw.ppm
pnmtoplainpnm base.ppm > ppm-plain.ppm
cp gray.pgm pgm-raw.pgm
pnmtoplainpnm gray.pgm > pgm-plain.pgm
pamthreshold -simple gray.pgm | pamtopnm > pbm-raw.pbm
pnmtoplainpnm pbm-raw.pbm > pbm-plain.pbm
ppmtopcx pbm-raw.pbm > pcx1-netpbm.pcx
pnmdepth 255 pbm-raw.pbm > pbm.ref.pgm
pnmdepth 65535 base.ppm > ppm-16bit.ppm
pnmdepth 65535 gray.pgm > pgm-16bit.pgm

# ---- PGX: OpenJPEG's writer, 8 and 12 bits. (ImageMagick 6.9's PGX
# writer adds a byte to every row, which PGX does not have.)
opj_compress -i gray.pgm -o gray.j2k > /dev/null
opj_decompress -i gray.j2k -o pgx8-opj.pgx > /dev/null
mv pgx8-opj_0.pgx pgx8-opj.pgx 2>/dev/null || true
pnmdepth 4095 gray.pgm > gray12.pgm
opj_compress -i gray12.pgm -o gray12.j2k > /dev/null
opj_decompress -i gray12.j2k -o pgx12-opj.pgx > /dev/null
mv pgx12-opj_0.pgx pgx12-opj.pgx 2>/dev/null || true

# ---- Sun raster: netpbm's standard type, ImageMagick's RGB type (24 and
# 32 bits), an 8-bit colour-mapped file, and byte-encoded files
pnmtorast -standard base.ppm > ras24-standard.ras
rasttopnm ras24-standard.ras > ras24-standard.ref.ppm
convert base.ppm ras24-magick.ras
rasttopnm ras24-magick.ras > ras24-magick.ref.ppm
convert base.ppm -alpha set -channel A -fx 0.5 +channel ras32-magick.ras
rasttopnm ras32-magick.ras > ras32-magick.ref.ppm
pnmtorast -standard few.ppm > ras8-mapped.ras
pnmtorast -rle few.ppm > ras8-rle.ras
# netpbm writes byte-encoded data only for 8-bit files; this encodes the
# standard 24-bit file's data as the format defines it (0x80 escapes).
python3 - ras24-standard.ras ras24-rle.ras <<'EOF'
import struct, sys
src = open(sys.argv[1], 'rb').read()
head, data = bytearray(src[:32]), src[32:]
out = bytearray()
i = 0
while i < len(data):
    v = data[i]
    n = 1
    while i + n < len(data) and data[i + n] == v and n < 256:
        n += 1
    if n >= 3 or v == 0x80:
        if n == 1:
            out += b'\x80\x00'
        else:
            out += bytes([0x80, n - 1, v])
    else:
        out += bytes([v]) * n
    i += n
struct.pack_into('>I', head, 16, len(out))
struct.pack_into('>I', head, 20, 2)
open(sys.argv[2], 'wb').write(head + out)
EOF
rasttopnm ras24-rle.ras > ras24-rle.ref.ppm

# ---- 2000 x 2000 pictures for the benchmark
convert -seed 11 -size 2000x2000 plasma:fractal -blur 0x2 -depth 8 bench.ppm
ppmtopgm bench.ppm > bench.pgm
ppmtopcx -24bit bench.ppm > bench24.pcx
convert bench.ppm -colors 256 +dither -depth 8 bench-few.ppm
ppmtopcx -8bit bench-few.ppm > bench8.pcx
pnmtorast -standard bench.ppm > bench.ras
opj_compress -i bench.pgm -o bench.j2k > /dev/null
opj_decompress -i bench.j2k -o bench.pgx > /dev/null
mv bench_0.pgx bench.pgx 2>/dev/null || true
rm -f bench.j2k
rm -f bench-few.ppm
