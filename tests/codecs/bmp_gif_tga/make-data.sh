#!/usr/bin/env bash
# Makes the BMP, GIF and TGA test files with Debian's tools (ImageMagick,
# netpbm) into OUTDIR/bmp_gif_tga, each beside the tools' own decode of it:
#   NAME.ref.ppm        ImageMagick's R,G,B decode of a BMP or TGA file
#   NAME.ref.pam        the same with alpha (32-bit files)
#   NAME-N.ref.pam      GIF frame N, coalesced by ImageMagick
#   NAME.frames.txt     GIF frames: "page_w page_h w h x y delay" per frame
# A few variants the tools cannot write (top-down BMP rows, a 16-bit BMP
# without masks, a palette shorter than 2^bits) are made by patching the
# tools' files; the reference is then the tools' decode of the patched file.
set -euo pipefail
out="$1/bmp_gif_tga"
rm -rf "$out"
mkdir -p "$out"
cd "$out"

export MAGICK_THREAD_LIMIT=1

# The tools' decode beside each file, 8 bits per sample. -auto-orient: for a
# TGA file ImageMagick keeps the stored row order and only notes where the
# first row belongs (netpbm's tgatoppm agrees with the oriented result).
ref() {  # ref FILE
    local base="${1%.*}"
    convert "$1" -auto-orient -depth 8 "$base.ref.ppm"
}
ref_alpha() {
    local base="${1%.*}"
    convert "$1" -auto-orient -depth 8 "$base.ref.pam"
}

# Source pictures: odd sizes so that every row of a BMP is padded.
convert -size 67x45 -seed 7 plasma:red-blue src.png
convert src.png src.ppm
convert src.png -alpha set -channel A -fx 'i<20 ? 0.5 : (j<10 ? 0 : 1)' +channel src-alpha.png

# ---------------------------------------------------------------- BMP
# netpbm writes 40-byte (version 3) headers; ImageMagick writes version 4
# and 5 headers (108 and 124 bytes) with the palette behind them.
pgmtopbm -threshold < <(ppmtopgm src.ppm) > src.pbm
ppmtobmp -bpp=1 src.pbm > bmp1-v3.bmp 2>/dev/null
pnmquant 16 src.ppm 2>/dev/null | ppmtobmp -bpp=4 > bmp4-v3.bmp 2>/dev/null
pnmquant 200 src.ppm 2>/dev/null | ppmtobmp -bpp=8 > bmp8-v3.bmp 2>/dev/null
ppmtobmp -bpp=24 src.ppm > bmp24-v3.bmp 2>/dev/null
convert src.png -monochrome -compress none bmp1-v4.bmp
convert src.png -colors 100 -compress none -type palette bmp8-v5.bmp
convert src.png -compress none bmp24-v5.bmp
convert src.png -define bmp:subtype=RGB555 bmp16-555-v5.bmp
convert src.png -define bmp:subtype=RGB565 bmp16-565-v5.bmp
convert src.png -alpha set -channel A -evaluate set 100% +channel bmp32-v5.bmp
convert src-alpha.png bmp32-alpha-v5.bmp

python3 - <<'PY'
import struct

def rows_flipped(name, out):
    # Same picture, rows stored top-down: negative height, rows reversed.
    d = bytearray(open(name, 'rb').read())
    off = struct.unpack_from('<I', d, 10)[0]
    w, h = struct.unpack_from('<ii', d, 18)
    bits = struct.unpack_from('<H', d, 28)[0]
    stride = ((bits * w + 31) // 32) * 4
    rows = [bytes(d[off + i * stride: off + (i + 1) * stride]) for i in range(h)]
    struct.pack_into('<i', d, 22, -h)
    d[off:off + h * stride] = b''.join(reversed(rows))
    open(out, 'wb').write(d)

rows_flipped('bmp24-v3.bmp', 'bmp24-v3-topdown.bmp')
rows_flipped('bmp8-v3.bmp', 'bmp8-v3-topdown.bmp')
rows_flipped('bmp32-v5.bmp', 'bmp32-v5-topdown.bmp')

# 16 bits without masks (compression 0): 5-5-5 by definition.
d = bytearray(open('bmp16-555-v5.bmp', 'rb').read())
struct.pack_into('<I', d, 30, 0)
open('bmp16-555-nomask.bmp', 'wb').write(d)

# An 8-bit file whose palette holds only the 200 colours it uses.
d = bytearray(open('bmp8-v3.bmp', 'rb').read())
off = struct.unpack_from('<I', d, 10)[0]
pal_start = 14 + struct.unpack_from('<I', d, 14)[0]
used = 200
d = d[:pal_start + used * 4] + d[off:]
struct.pack_into('<I', d, 10, pal_start + used * 4)
struct.pack_into('<I', d, 46, used)
struct.pack_into('<I', d, 2, len(d))
open('bmp8-v3-200colours.bmp', 'wb').write(d)
PY

for f in bmp*.bmp; do
    case "$f" in
        bmp32-alpha-*) ref_alpha "$f"; ref "$f" ;;
        *) ref "$f" ;;
    esac
done

# ---------------------------------------------------------------- TGA
# Rows stored bottom first (descriptor bit 5 clear) and top first (set).
convert src.png tga24-raw-bottom.tga
convert src.png -orient TopLeft tga24-raw-top.tga
convert src.png -compress RLE tga24-rle-bottom.tga
convert src.png -orient TopLeft -compress RLE tga24-rle-top.tga
convert src-alpha.png tga32-raw-bottom.tga
convert src-alpha.png -compress RLE tga32-rle-bottom.tga
convert src-alpha.png -orient TopLeft -compress RLE tga32-rle-top.tga
pnmquant 200 src.ppm 2>/dev/null | pamtotga -cmap > tga8-cmap-rle-pamtotga.tga 2>/dev/null
pnmquant 200 src.ppm 2>/dev/null | pamtotga -cmap -norle > tga8-cmap-raw-pamtotga.tga 2>/dev/null
pamtotga -rgb src.ppm > tga24-rle-pamtotga.tga 2>/dev/null
convert src.png -type palette tga8-cmap-raw.tga
for f in tga*.tga; do
    case "$f" in
        tga32-*) ref_alpha "$f"; ref "$f" ;;
        *) ref "$f" ;;
    esac
done

# ---------------------------------------------------------------- GIF
frames_txt() {  # frames_txt FILE
    local base="${1%.*}"
    identify -format '%W %H %w %h %X %Y %T\n' "$1" > "$base.frames.txt"
    convert "$1" -coalesce -depth 8 "$base-%d.ref.pam"
}

pnmquant 64 src.ppm 2>/dev/null | pamtogif > gif87-single.gif 2>/dev/null
convert src.png -colors 64 gif89-single.gif
convert src.png -colors 64 -interlace GIF gif89-interlaced.gif
convert src-alpha.png -channel A -threshold 50% +channel -colors 32 gif89-transparent.gif

# Three whole frames, delays of 10, 20 and 30 hundredths.
convert src.png -flop f1.png
convert src.png -negate f2.png
convert -delay 10 src.png -delay 20 f1.png -delay 30 f2.png -loop 0 -colors 64 gif-anim-full.gif
# The same animation optimised into partial, partly transparent frames;
# disposal "none" throughout, so the coalesced frames are the picture so far.
convert gif-anim-full.gif -layers OptimizeTransparency -dispose None gif-anim-optimised.gif
# A first frame smaller than the screen, then frames that cover parts of
# the screen it left empty.
convert -size 30x20 xc:'#c04020' -set page 60x40+5+5 -delay 15 \
        \( -size 20x30 xc:'#2040c0' -set page 60x40+38+8 \) \
        \( -size 60x10 xc:'#20c040' -set page 60x40+0+30 \) \
        -dispose None -loop 0 gif-anim-smallfirst.gif
# Transparent areas of a later frame show the frames under it.
convert src.png -colors 32 \( src-alpha.png -flip -channel A -threshold 50% +channel -colors 32 \) \
        -set delay 7 -dispose None -loop 0 gif-anim-transparent.gif
for f in gif*.gif; do frames_txt "$f"; done

# ---------------------------------------------------------------- benchmark
# Large pictures (2400 x 2000) and a 40-frame animation for the benchmark.
convert -size 600x500 -seed 11 plasma:green-purple -resize 2400x2000! -attenuate 0.3 +noise Uniform big.ppm
ppmtobmp -bpp=24 big.ppm > big.bmp 2>/dev/null
# Flat areas give the run-length coder runs to find.
convert big.ppm -posterize 12 -compress RLE big-rle.tga
convert big.ppm big-raw.tga
convert big.ppm -colors 256 big.gif
convert -size 320x240 -seed 5 plasma:blue-yellow anim-src.png
args=()
for i in $(seq 0 39); do
    args+=( \( anim-src.png -roll +$((i * 8))+$((i * 6)) \) )
done
convert -delay 4 "${args[@]}" -colors 128 -loop 0 big-anim.gif
rm -f big.ppm anim-src.png f1.png f2.png
