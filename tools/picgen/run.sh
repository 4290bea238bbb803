#!/usr/bin/env bash
# Draws the production's pictures into the graphics folder.
# Usage: tools/picgen/run.sh BUILD_DIR [OUT_DIR]   (run from the repository root)
# OUT_DIR defaults to data/; the pictures go to OUT_DIR/graphics.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [OUT_DIR]}
out=${2:-data}
mkdir -p "$out/graphics"
"$build/tools/picgen/picgen" --fonts /usr/share/fonts/truetype/dejavu --out "$out/graphics"
