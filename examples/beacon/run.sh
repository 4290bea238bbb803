#!/usr/bin/env bash
# Renders the example's song to examples/beacon/data/audio/ and writes its
# sync data into examples/beacon/data/script.txt.
# Usage: examples/beacon/run.sh BUILD_DIR (the build folder holding the tools).
set -euo pipefail
build="$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)"
cd "$(dirname "$0")/../.."
mkdir -p examples/beacon/data/audio
"$build/tools/synth/lumenhaven-synth" --song examples/beacon/song.txt --audio-dir examples/beacon/data/audio \
  --script examples/beacon/data/script.txt --song-name examples/beacon/song.txt --report

# The debug text's font (drawn in every mode), copied from the main data
# folder, where tools/fontbake has just made it.
mkdir -p examples/beacon/data/fonts examples/beacon/data/graphics
cp data/fonts/testi.fnt data/fonts/LICENSE-DejaVu.txt examples/beacon/data/fonts/
cp data/graphics/testi_0.png examples/beacon/data/graphics/
