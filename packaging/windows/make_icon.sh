#!/usr/bin/env bash
# Renews nx-iparameter.ico, the program's Windows icon, from the desktop icon nx-iparameter.svg
# (run after changing the SVG; needs librsvg2-bin and imagemagick).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 16 32 48 256; do
  rsvg-convert -w "$size" -h "$size" "$here/../nx-iparameter.svg" -o "$work/$size.png"
done
convert "$work/16.png" "$work/32.png" "$work/48.png" "$work/256.png" "$here/nx-iparameter.ico"
