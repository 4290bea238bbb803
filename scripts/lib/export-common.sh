# shellcheck shell=bash
# Shared by scripts/export, scripts/export-chunk and deploy/export.sbatch:
# the plan of a chunked export (which frames each chunk renders), reading
# numbers and the plan as data, checking a video against the frames it must
# hold, the locks that keep one writer per parts folder and per chunk, and a
# private X display for the program. Sourced, not run.
#
# A plan lives in the export's parts folder as "plan", written by
# scripts/export: one "key=value" line each for the program, the data
# folder, the music, the range, the frame rate, the mode and the number of
# chunks, and one "option=..." line per program option every chunk is
# given. It is read back as data (lh_read_plan), never run. Chunk K of N
# renders frames [first, end) of the range into segment_K.mp4; the chunk
# boundaries fall on frames whose time is a whole millisecond after the
# start, so a chunk that starts there renders exactly the frames the single
# run would (the capture's grid is the same).

lh_die() {
  echo "export: $*" >&2
  exit 1
}

# Ends the script with one line and status 2, the program's status for a
# command line it refuses: no rerun mends it.
lh_refuse() {
  echo "export: $*" >&2
  exit 2
}

# The program's rule for a video's name: it ends in .mp4 or .mkv, in any
# case (anything else is a folder of PNG frames to the program).
lh_is_video_name() {
  local lower
  lower=$(printf '%s' "$1" | tr '[:upper:]' '[:lower:]')
  case "$lower" in *.mp4|*.mkv) return 0 ;; *) return 1 ;; esac
}
lh_is_matroska_name() {
  local lower
  lower=$(printf '%s' "$1" | tr '[:upper:]' '[:lower:]')
  case "$lower" in *.mkv) return 0 ;; *) return 1 ;; esac
}

# Whether a song file has an audio stream whose first second decodes;
# prints why not (ffmpeg's last line) and returns 1 when it does not.
lh_song_readable() {
  local said
  if said=$(ffmpeg -nostdin -hide_banner -v error -xerror -i "file:$1" -map 0:a:0 -t 1 -f null - 2>&1); then
    return 0
  fi
  said=$(printf '%s\n' "$said" | grep -v '^[[:space:]]*$' | tail -n 1)
  echo "${said:-ffmpeg cannot decode it}"
  return 1
}

# Asks PROGRAM, given ARGS, for its version: the program reads its whole
# command line first, so a command line it refuses gives its usage status
# 2. Prints the program's own line and returns 1 then; returns 0 otherwise
# (a program that cannot run at all is told by the chunks).
lh_program_refusal() {
  local said status=0
  said=$("$@" --version 2>&1 >/dev/null) || status=$?
  [ "$status" -eq 2 ] || return 0
  said=$(printf '%s\n' "$said" | grep -v -e '^usage: ' -e '^[[:space:]]' -e '^[[:space:]]*$' | head -n 1)
  echo "${said:-$1 refuses these options (status 2)}"
  return 1
}

# What a file is: its size, its time of change and its SHA-256.
lh_file_identity() {
  local stamp sum
  stamp=$(stat -L -c '%s %Y' -- "$1")
  sum=$(sha256sum <"$1" | cut -d ' ' -f 1)
  echo "$stamp $sum"
}

# What a folder holds: one SHA-256 over the names and contents of its files,
# following links (data/ is often one, and so are files in it).
lh_folder_identity() {
  (
    cd "$1" && find -L . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum --
  ) | sha256sum | cut -d ' ' -f 1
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

# The number VALUE of option NAME as a decimal (leading zeros are allowed
# and do not make it octal), at least MIN and at most MAX; anything else
# ends the script with one line. Prints the number.
lh_decimal() {
  local name=$1 value=$2 min=$3 max=$4 digits
  [[ "$value" =~ ^[0-9]+$ ]] || lh_die "bad value for $name: '$value' (expected a whole number from $min to $max)"
  digits=$(sed 's/^0*//' <<<"$value")
  # More digits than the limit has: too large, whatever they are (and
  # never past what the shell's arithmetic holds).
  [ ${#digits} -le ${#max} ] && [ $((10#${digits:-0})) -ge "$min" ] && [ $((10#${digits:-0})) -le "$max" ] ||
    lh_die "bad value for $name: '$value' (expected a whole number from $min to $max)"
  echo $((10#${digits:-0}))
}

# ---- the plan, as data -------------------------------------------------------

# A value on one line: backslashes doubled and newlines as \n, so any file
# name (a quote, a space, $(...), a newline) comes back as it was.
lh_plan_escape() {
  local v=$1
  v=${v//\\/\\\\}
  v=${v//$'\n'/\\n}
  printf '%s' "$v"
}

# Writes the plan of the variables program data song start end fps width
# height chunks, the identities program_id and data_id (what the program
# and the production were when it was made) and the array options to
# standard output.
lh_write_plan() {
  local o
  echo "# export plan: read by scripts/export-chunk as data"
  printf 'program=%s\n' "$(lh_plan_escape "$program")"
  printf 'programid=%s\n' "$(lh_plan_escape "${program_id:-}")"
  printf 'data=%s\n' "$(lh_plan_escape "$data")"
  printf 'dataid=%s\n' "$(lh_plan_escape "${data_id:-}")"
  printf 'song=%s\n' "$(lh_plan_escape "$song")"
  printf 'start=%s\nend=%s\nfps=%s\nwidth=%s\nheight=%s\nchunks=%s\n' \
    "$start" "$end" "$fps" "$width" "$height" "$chunks"
  for o in ${options[@]+"${options[@]}"}; do printf 'option=%s\n' "$(lh_plan_escape "$o")"; done
}

# Reads PARTS/plan into the variables lh_write_plan writes, checking every
# line: a plan that is not one, or one with a value out of range, ends the
# script with one line. Nothing in it is run.
lh_read_plan() {
  local file=$1/plan line key value n=0 seen=" "
  [ -f "$file" ] || lh_die "$1 holds no export plan (scripts/export --print-chunk-command makes one)"
  program='' data='' song='' start='' end='' fps='' width='' height='' chunks=''
  programid='' dataid=''
  options=()
  while IFS= read -r line || [ -n "$line" ]; do
    n=$((n + 1))
    case "$line" in "#"*|"") continue ;; esac
    [[ "$line" =~ ^([a-z]+)=(.*)$ ]] || lh_die "$file, line $n: not a line of an export plan"
    key=${BASH_REMATCH[1]}
    printf -v value '%b' "${BASH_REMATCH[2]}"
    case "$key" in
      program|data|song|programid|dataid)
        printf -v "$key" '%s' "$value" ;;
      start|end|fps|width|height|chunks)
        [[ "$value" =~ ^(0|[1-9][0-9]{0,8})$ ]] || lh_die "$file, line $n: $key is not a number: $value"
        printf -v "$key" '%s' "$value" ;;
      option) options+=("$value") ;;
      *) lh_die "$file, line $n: an export plan has no '$key'" ;;
    esac
    [ "$key" = option ] && continue
    case "$seen" in *" $key "*) lh_die "$file, line $n: $key is given twice" ;; esac
    seen="$seen$key "
  done <"$file"
  for key in program data start end fps width height chunks; do
    [ -n "${!key}" ] || lh_die "$file gives no $key (it was made by another version: plan the export again)"
  done
  [[ "$program" == /* && "$data" == /* ]] || lh_die "$file: the program and the data folder must be absolute paths"
  [ "$fps" -ge 1 ] && [ "$fps" -le 1000 ] || lh_die "$file: fps $fps is not 1 to 1000"
  [ "$end" -gt "$start" ] || lh_die "$file: the end $end is not after the start $start"
  [ "$chunks" -ge 1 ] && [ "$chunks" -le "$LH_MAX_CHUNKS" ] || lh_die "$file: $chunks chunks is not 1 to $LH_MAX_CHUNKS"
  [ "$width" -ge 2 ] && [ "$height" -ge 2 ] && [ $((width % 2)) -eq 0 ] && [ $((height % 2)) -eq 0 ] ||
    lh_die "$file: the mode ${width}x${height} is not an even width and height"
}

# A batch system runs one task per chunk; Slurm's default MaxArraySize
# (1001) allows task numbers up to 1000.
LH_MAX_CHUNKS=1000

# ---- checking a video ----------------------------------------------------------

# The frames of FILE's first video stream that decode, or nothing when the
# file cannot be read (no index, torn, not a video).
lh_decoded_frames() {
  ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames \
    -of csv=p=0 "file:$1" 2>/dev/null | head -n 1 | tr -dc '0-9'
}

# Checks that FILE holds exactly FRAMES decodable frames; with FPS also
# that frame k lies at exactly k/FPS seconds after the first (within a
# millisecond in a Matroska file, whose times are whole milliseconds).
# Prints why not and returns 1 when it does not.
lh_check_video() {
  local file=$1 frames=$2 fps=${3:-} counted base
  [ -s "$file" ] || { echo "it is empty or missing"; return 1; }
  counted=$(lh_decoded_frames "$file")
  [ -n "$counted" ] || { echo "ffprobe cannot read it"; return 1; }
  [ "$counted" -eq "$frames" ] || { echo "it has $counted frames, not $frames"; return 1; }
  [ -n "$fps" ] || return 0
  base=$(ffprobe -v error -select_streams v:0 -show_entries stream=time_base -of csv=p=0 "file:$file" 2>/dev/null)
  [[ "$base" =~ ^([0-9]+)/([0-9]+)$ ]] || { echo "ffprobe gives no time base"; return 1; }
  # Times in ticks of 1/den s: frame k is at k * den / fps ticks after the
  # first, exactly when den is a multiple of fps, else rounded to a tick.
  ffprobe -v error -select_streams v:0 -show_entries packet=pts -of csv=p=0 "file:$file" 2>/dev/null |
    sort -n | awk -v num="${BASH_REMATCH[1]}" -v den="${BASH_REMATCH[2]}" -v fps="$fps" -v frames="$frames" '
      NR == 1 {
        first = $1
        # Exact where the time base holds every frame time; else within the
        # rounding of the frame time and of the first frame time.
        slack = (den % (fps * num) == 0) ? 0 : 1
      }
      {
        k = NR - 1
        want = k * den / (fps * num)
        got = $1 - first
        if (got < want - slack - 1e-9 || got > want + slack + 1e-9) {
          printf "frame %d is at %.6f s, not %.6f s\n", k, got * num / den, k / fps
          bad = 1; exit 1
        }
      }
      END { if (!bad && NR != frames) { printf "it has %d packets, not %d\n", NR, frames; exit 1 } }'
}

# ---- one writer ------------------------------------------------------------------

# Who holds a lock: written into the folder by its holder, read by whoever
# is refused.
lh_owner_text() {
  echo "$1 (process $$ on $(hostname 2>/dev/null || echo this machine), since $(date '+%Y-%m-%d %H:%M:%S'))"
}

# Locks FOLDER for this script (MODE -x: alone, -s: shared with other
# chunks) without waiting, and keeps it locked until the script ends. An
# exclusive holder writes WHO into FOLDER/owner. Returns 1 when another
# process holds it; lh_lock_holder then says who.
lh_lock() {
  local folder=$1 mode=$2 who=${3:-} fd
  exec {fd}<"$folder" || return 1
  if ! flock -n "$mode" "$fd"; then
    exec {fd}<&-
    return 1
  fi
  LH_LOCK_FDS="${LH_LOCK_FDS:-} $fd"
  if [ -n "$who" ]; then
    lh_owner_text "$who" >"$folder/owner"
    LH_OWNER_FILES+=("$folder/owner")
  fi
  return 0
}
LH_OWNER_FILES=()

# Closes the locks in a subshell that outlives nothing it should hold them
# for (a progress loop, a timer, a server).
lh_close_locks() {
  local fd
  for fd in ${LH_LOCK_FDS:-}; do exec {fd}<&-; done
}

# Removes the owner files this script wrote; for its EXIT trap.
lh_release() {
  local file
  for file in ${LH_OWNER_FILES[@]+"${LH_OWNER_FILES[@]}"}; do rm -f "$file"; done
  LH_OWNER_FILES=()
}

# The process that holds an flock on FILE, from /proc/locks ("?" when it
# cannot be told).
lh_flock_holder() {
  local inode pid
  inode=$(stat -L -c %i -- "$1" 2>/dev/null) || { echo "?"; return; }
  pid=$(awk -v inode="$inode" '$2 == "FLOCK" { n = split($6, p, ":"); if (p[n] == inode) { print $5; exit } }' \
    /proc/locks 2>/dev/null)
  echo "${pid:-?}"
}

# Who holds FOLDER: its exclusive holder, or else the chunks that render
# in it.
lh_lock_holder() {
  local text
  text=$(head -n 1 "$1/owner" 2>/dev/null || true)
  [ -n "$text" ] || text=$(cat "$1"/chunk_*/owner 2>/dev/null | paste -sd ';' - | sed 's/;/, /g' || true)
  echo "${text:-another process}"
}

# ---- a private X display ------------------------------------------------------------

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
  # In a session of its own, so Ctrl+C in a terminal does not end it under
  # the program before the program has cleaned up (lh_stop_display ends it
  # afterwards); without the locks, which are not its to hold.
  (
    lh_close_locks
    exec setsid Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$fifo" 2>/dev/null
  ) &
  LH_XVFB_PID=$!
  local number= fd status
  exec {fd}<"$fifo"
  rm -f "$fifo"
  # A signal the script traps ends the read early: read on, unless it is a
  # stop (the caller checks for one), until the server says its number or
  # closes its end.
  while :; do
    status=0
    read -r -u "$fd" number || status=$?
    [ "$status" -gt 128 ] && [ -z "${stopped:-}" ] && continue
    break
  done
  exec {fd}<&-
  if [ -z "$number" ]; then
    [ -z "${stopped:-}" ] || return 1
    lh_die "the virtual X server did not start"
  fi
  export DISPLAY=":$number"
}

lh_stop_display() {
  if [ -n "${LH_XVFB_PID:-}" ]; then
    kill "$LH_XVFB_PID" 2>/dev/null || true
    wait "$LH_XVFB_PID" 2>/dev/null || true
    LH_XVFB_PID=
  fi
}

# Why a program run failed, in one line, from its standard error in FILE
# and its exit STATUS: its last own error line ("lumenhaven: ..."), not its
# usage text or progress; else its last line that is neither.
lh_failure_reason() {
  local file=$1 status=$2 reason
  # A program ended by a signal (out of memory, kill -9) is told by it:
  # whatever it printed before says nothing of why it ended.
  if [ "$status" -gt 128 ]; then
    echo "killed by signal $((status - 128)) (SIG$(kill -l "$((status - 128))" 2>/dev/null || echo '?'))"
    return 0
  fi
  reason=$(tr '\r' '\n' <"$file" 2>/dev/null |
    grep '^lumenhaven: ' | grep -v -e '^lumenhaven: writing the log to ' -e '^lumenhaven: --mute: ' | tail -n 1 || true)
  if [ -z "$reason" ]; then
    reason=$(tr '\r' '\n' <"$file" 2>/dev/null |
      grep -v -e '^[[:space:]]*$' -e '^usage: ' -e '^[[:space:]]' -e 'frame [0-9]* of' | tail -n 1 || true)
  fi
  echo "${reason:-no message; see $file}"
}
