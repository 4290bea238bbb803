#!/usr/bin/env bash
# A Slurm array job that renders the chunks of a planned export: array task
# K runs `scripts/export-chunk PARTS K`, the same command any batch system
# or a shell loop would run. The nodes must see the repository (program and
# data) and the parts folder at the same paths, e.g. on a shared file system.
#
#   # 1. plan the export (prints the chunk count and the two commands)
#   scripts/export --print-chunk-command /shared/out.mp4 --jobs 16 --mode 3840x2160 --fps 60 --sharp
#   # 2. one array task per chunk, from the repository's root
#   job=$(sbatch --parsable --array=0-15 deploy/export.sbatch /shared/out.mp4.parts)
#   # 3. join the segments and add the music once every chunk has succeeded
#   sbatch --dependency=afterok:$job --wrap "scripts/export --join /shared/out.mp4"
#
# A failed task is run again with `sbatch --array=K deploy/export.sbatch ...`
# (a chunk whose segment is there is skipped, so resubmitting the whole
# array renders only what is missing). Without a DISPLAY each task renders
# on a virtual X server of its own (package xvfb on the nodes).
#
#SBATCH --job-name=lumenhaven-export
#SBATCH --cpus-per-task=1
#SBATCH --output=lumenhaven-export-%A_%a.out
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: sbatch --array=0-(N-1) deploy/export.sbatch PARTS" >&2; exit 2; }
[ -n "${SLURM_ARRAY_TASK_ID:-}" ] || { echo "export.sbatch: not an array task (submit it with --array)" >&2; exit 2; }
# Slurm runs a copy of this file: the repository is where the job was
# submitted from, unless LH_ROOT names it.
root=${LH_ROOT:-${SLURM_SUBMIT_DIR:-$PWD}}
exec "$root/scripts/export-chunk" "$1" "$SLURM_ARRAY_TASK_ID"
