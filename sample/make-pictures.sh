#!/usr/bin/env bash
# Makes the sample installer's pictures and icons with ImageMagick:
#   make-pictures.sh INSTALLER-FOLDER
set -euo pipefail
out=$1
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
program="$out/Pixmo/Pixmo"
mkdir -p "$program/images"

convert -size 498x312 gradient:'#1d4f91-#8fc1f0' -font "$font" -fill white -pointsize 40 \
    -gravity center -annotate +0-20 'Pixmo' -pointsize 16 -annotate +0+30 'image viewer' \
    -type TrueColor BMP3:"$out/logo.bmp"
convert -size 498x58 gradient:'#ffffff-#d8e6f5' -fill '#1d4f91' -draw 'rectangle 430,8 486,50' \
    PNG24:"$out/logo2.png"
convert -size 498x312 gradient:'#8fc1f0-#1d4f91' -font "$font" -fill white -pointsize 28 \
    -gravity center -annotate +0+0 'Pixmo is ready' "$out/logo3.gif"

icon() {  # icon FILE COLOUR
    convert -size 32x32 xc:"$2" -fill white -draw 'rectangle 8,8 23,23' "$1"
}
icon "$program/pixmo.ico" '#1d4f91'
icon "$program/uninstall.ico" '#913a1d'
colours=(red orange gold green teal blue navy purple magenta brown gray black olive maroon coral orchid)
for n in $(seq 1 16); do
    icon "$program/images/$n.ico" "${colours[$((n - 1))]}"
done
