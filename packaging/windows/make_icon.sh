#!/usr/bin/env bash
# Redraws dalvi_display.ico from dalvi_display.svg, and the installer's side
# picture installer_side.bmp from installer_side.svg (needs librsvg2-bin,
# icoutils and imagemagick). Both are committed, so a build never needs these
# tools.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
pngs=()
for size in 16 24 32 48 64; do
  rsvg-convert -w "$size" -h "$size" dalvi_display.svg -o "$tmp/$size.png"
  pngs+=("$tmp/$size.png")
done
rsvg-convert -w 256 -h 256 dalvi_display.svg -o "$tmp/256.png"
# The large image is kept as PNG inside the icon, as Windows expects.
icotool -c -o dalvi_display.ico "${pngs[@]}" -r "$tmp/256.png"
# NSIS takes a BMP for its welcome and finish pages; a palette keeps it small.
rsvg-convert -w 164 -h 314 installer_side.svg -o "$tmp/side.png"
convert "$tmp/side.png" -background '#2E3238' -alpha remove -colors 64 -type Palette -compress none BMP3:installer_side.bmp
