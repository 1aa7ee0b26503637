#!/usr/bin/env bash
# Renders workreg.svg into workreg.ico at the sizes Windows asks for: 16 (lists, the console's
# title bar), 32 (the desktop, Alt+Tab), 48 (Explorer's large icons) and 256 (extra large
# icons, kept as PNG inside the .ico, as Windows Vista and later read it). Needs rsvg-convert
# and icotool (Debian: librsvg2-bin, icoutils); the .ico is committed, so a build needs neither.
set -euo pipefail
cd "$(dirname "$0")"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for size in 16 32 48 256; do
  rsvg-convert --width "$size" --height "$size" --output "$scratch/$size.png" workreg.svg
done
icotool --create --output workreg.ico "$scratch"/{16,32,48}.png --raw "$scratch/256.png"
