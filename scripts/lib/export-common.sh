# Shared by scripts/export and scripts/export-chunk: the plan of a chunked
# export (which frames each chunk renders) and a private X display for the
# program. Sourced, not run.
#
# A plan lives in the export's parts folder as "plan", written by
# scripts/export: the program, the data folder, the range, the frame rate,
# the mode, the number of chunks and the program options every chunk is
# given. Chunk K of N renders frames [first, end) of the range into
# segment_K.mp4; the chunk boundaries fall on frames whose time is a whole
# millisecond after the start, so a chunk that starts there renders exactly
# the frames the single run would (the capture's grid is the same).

lh_die() {
  echo "export: $*" >&2
  exit 1
}

lh_gcd() {
  local a=$1 b=$2 t
  while [ "$b" -ne 0 ]; do t=$((a % b)); a=$b; b=$t; done
  echo "$a"
}

# Frames of [start, end) at fps: ceil((end - start) * fps / 1000).
lh_frame_count() {
  local start=$1 end=$2 fps=$3
  [ "$end" -gt "$start" ] || { echo 0; return; }
  echo $(( ((end - start) * fps + 999) / 1000 ))
}

# The smallest step in frames after which a frame's time is a whole
# millisecond again: 3 at 30 or 60 fps, 1 at 25 fps.
lh_frame_period() {
  local fps=$1
  echo $(( fps / $(lh_gcd "$fps" 1000) ))
}

# How many chunks a range of `frames` splits into at most `jobs`.
lh_chunk_count() {
  local frames=$1 fps=$2 jobs=$3 period units
  period=$(lh_frame_period "$fps")
  units=$(( (frames + period - 1) / period ))
  [ "$jobs" -lt "$units" ] && echo "$jobs" || echo "$units"
}

# Prints "FIRST END START_MS END_MS" of chunk k of n: its frames and the
# range given to the program for them.
lh_chunk_range() {
  local k=$1 n=$2 start=$3 end=$4 fps=$5
  local frames period units first last
  frames=$(lh_frame_count "$start" "$end" "$fps")
  period=$(lh_frame_period "$fps")
  units=$(( (frames + period - 1) / period ))
  first=$(( k * units / n * period ))
  last=$(( (k + 1) * units / n * period ))
  [ "$last" -gt "$frames" ] && last=$frames
  local from=$(( start + first * 1000 / fps ))
  local to=$end
  [ "$last" -lt "$frames" ] && to=$(( start + last * 1000 / fps ))
  echo "$first $last $from $to"
}

# A value of the script's democonfig block ("song", "endtime"), the last
# one given; empty when there is none. Comments are lines starting with ;
# or #, as the program reads them.
lh_script_setting() {
  local script=$1 key=$2
  awk -v key="$key" '
    { line = $0; sub(/^[ \t]+/, "", line) }
    line ~ /^[;#]/ { next }
    !inblock && tolower(line) ~ /^democonfig([ \t]|$)/ { inblock = 1; next }
    inblock && line ~ /^}/ { inblock = 0; next }
    inblock {
      n = split(line, t, /[ \t]+/)
      if (n >= 3 && tolower(t[1]) == key && t[2] == "=") value = t[3]
    }
    END { print value }' "$script"
}

# Starts a virtual X server of at least WxH on a free display and sets
# DISPLAY and LH_XVFB_PID; lh_stop_display ends it. Xvfb picks the number
# itself (-displayfd), so chunks started side by side never race for one.
lh_start_display() {
  local width=$1 height=$2 fifo
  [ "$width" -lt 1920 ] && width=1920
  [ "$height" -lt 1080 ] && height=1080
  command -v Xvfb >/dev/null || lh_die "no DISPLAY and no Xvfb (Debian package xvfb) to render on"
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$fifo" 2>/dev/null &
  LH_XVFB_PID=$!
  local number
  read -r number <"$fifo" || true
  rm -f "$fifo"
  [ -n "$number" ] || lh_die "the virtual X server did not start"
  export DISPLAY=":$number"
}

lh_stop_display() {
  if [ -n "${LH_XVFB_PID:-}" ]; then
    kill "$LH_XVFB_PID" 2>/dev/null || true
    wait "$LH_XVFB_PID" 2>/dev/null || true
    LH_XVFB_PID=
  fi
}
