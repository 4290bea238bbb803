#!/usr/bin/env bash
# Paints the program's menu icons.
# Usage: tools/iconbake/run.sh BUILD_DIR [OUT_DIR]   (run from the repository root)
# OUT_DIR defaults to dist/; the icons go to OUT_DIR/icons/SIZE/lumenhaven.png.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [OUT_DIR]}
out=${2:-dist}
"$build/tools/iconbake/iconbake" --out "$out/icons"
