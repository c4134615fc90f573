#!/usr/bin/env bash
# Remakes resources/pictures/*.jpg from the nature photographs of Debian's mate-backgrounds.
# Each is cut to the centre square, scaled to 417 x 417 and stored as progressive 8-bit
# JPEG with three components and no chroma subsampling.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../scripts/setup.sh" pictures
src=/usr/share/backgrounds/mate/nature
out=$here/pictures
mkdir -p "$out"
n=1
for name in LadyBird Aqua Dune FreshFlower GreenMeadow Storm YellowFlower; do
  convert "$src/$name.jpg" -resize '417x417^' -gravity center -extent 417x417 -strip ppm:- |
    cjpeg -quality 88 -sample 1x1 -progressive -optimize -dct int > "$out/picture$n.jpg"
  echo "picture$n.jpg <- $src/$name.jpg"
  n=$((n + 1))
done
