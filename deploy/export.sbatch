#!/usr/bin/env bash
# A Slurm array job that renders the chunks of a planned export: array task
# K runs `scripts/export-chunk PARTS K`, the same command any batch system
# or a shell loop would run. The nodes must see the repository (program and
# data) and the parts folder at the same paths, e.g. on a shared file system.
#
#   # 1. plan the export: prints the chunk count and the commands below,
#   #    with the array's size and the memory a chunk of this mode needs
#   scripts/export --print-chunk-command /shared/out.mp4 --jobs 16 --mode 3840x2160 --fps 60 --sharp
#   # 2. one array task per chunk, from the repository's root
#   job=$(sbatch --parsable --array=0-15 --mem=1403M deploy/export.sbatch /shared/out.mp4.parts)
#   # 3. join the segments and add the music once every chunk has succeeded
#   sbatch --dependency=afterok:$job --wrap "scripts/export --join /shared/out.mp4"
#
# A task whose number the plan has no chunk for says so and exits 0, so an
# array larger than the plan never holds up the join. Each task writes its
# log to PARTS/slurm-JOB_K.out (Slurm's own output file is not used: it would
# land in the folder the job was submitted from). A failed task is run again
# with `sbatch --array=K deploy/export.sbatch ...`; resubmitting the whole
# array renders only what is missing (a chunk whose segment is there and
# whole is skipped, and a chunk still being rendered by an earlier task is
# left to it). `scancel` ends a task cleanly: its unfinished files are
# removed and its chunk is rendered again by the next submission. Without a
# DISPLAY each task renders on a virtual X server of its own (package xvfb
# on the nodes).
#
#SBATCH --job-name=lumenhaven-export
#SBATCH --cpus-per-task=1
#SBATCH --mem=1536M
#SBATCH --output=/dev/null
# shellcheck disable=SC2154  # the plan's variables come from lh_read_plan
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: sbatch --array=0-(N-1) deploy/export.sbatch PARTS" >&2; exit 2; }
[ -n "${SLURM_ARRAY_TASK_ID:-}" ] || { echo "export.sbatch: not an array task (submit it with --array)" >&2; exit 2; }
[[ "$SLURM_ARRAY_TASK_ID" =~ ^[0-9]+$ ]] || { echo "export.sbatch: bad array task number $SLURM_ARRAY_TASK_ID" >&2; exit 2; }
parts=$1
[ -d "$parts" ] || { echo "export.sbatch: $parts: no such folder" >&2; exit 2; }
task=$((10#$SLURM_ARRAY_TASK_ID))
exec >>"$parts/slurm-${SLURM_ARRAY_JOB_ID:-${SLURM_JOB_ID:-0}}_$task.out" 2>&1
# Slurm runs a copy of this file: the repository is where the job was
# submitted from, unless LH_ROOT names it.
root=${LH_ROOT:-${SLURM_SUBMIT_DIR:-$PWD}}
# shellcheck source=../scripts/lib/export-common.sh
. "$root/scripts/lib/export-common.sh"
# Sets program, data, song, start, end, fps, width, height, chunks and options.
lh_read_plan "$parts"
if [ "$task" -ge "$chunks" ]; then
  echo "export.sbatch: task $task: the plan has $chunks chunk(s) (0-$((chunks - 1))), so there is nothing for this task"
  exit 0
fi
exec "$root/scripts/export-chunk" "$parts" "$task"
