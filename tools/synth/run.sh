#!/usr/bin/env bash
# Renders the song to data/audio/ and writes its sync data into data/script.txt.
# Usage: tools/synth/run.sh BUILD_DIR (the build folder holding the tools).
set -euo pipefail
build="$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)"
cd "$(dirname "$0")/../.."
mkdir -p data/audio
"$build/tools/synth/lumenhaven-synth" --song tools/synth/song.txt --audio-dir data/audio --script data/script.txt --report

# The poem disk's jukebox songs: audio only; their sync data is not used.
poemsync="$(mktemp -d)"
trap 'rm -rf "$poemsync"' EXIT
for song in lanterns nightroad embers; do
  "$build/tools/synth/lumenhaven-synth" --song "tools/synth/$song.txt" --audio-dir data/audio --script "$poemsync/$song.txt"
done
