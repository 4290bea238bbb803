#!/usr/bin/env bash
# Bakes the production's four fonts (three files: "debugfont" and "guifont"
# share testi) from DejaVu, shipped by Debian's fonts-dejavu-core.
# Usage: tools/fontbake/run.sh BUILD_DIR [OUT_DIR]   (run from the repository root)
# OUT_DIR defaults to data/; descriptions go to OUT_DIR/fonts, pages to
# OUT_DIR/graphics, where the engine looks for pictures.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [OUT_DIR]}
out=${2:-data}
bake="$build/tools/fontbake/fontbake"
fonts=/usr/share/fonts/truetype/dejavu
mkdir -p "$out/fonts" "$out/graphics"

# Debug text (scale 1) and the developer GUI (scale 0.5).
"$bake" --font "$fonts/DejaVuSans.ttf" --size 24 \
  --fnt "$out/fonts/testi.fnt" --png "$out/graphics/testi_0.png"
# A bold serif display face.
"$bake" --font "$fonts/DejaVuSerif-Bold.ttf" --size 32 \
  --fnt "$out/fonts/tailue.fnt" --png "$out/graphics/tailue.png"
# The verses: a condensed cut of the sans with a faint halo, drawn at half size.
"$bake" --font "$fonts/DejaVuSans.ttf" --size 40 --condense 0.84 --halo 4 2.0 0.32 \
  --fnt "$out/fonts/din.fnt" --png "$out/graphics/din.png"
