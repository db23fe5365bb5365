#!/usr/bin/env bash
# The game in a real window against the floor of a minimal SDL program (bench/window_floor.cpp),
# side by side on one Xvfb display, at 450x800 and 1080x1920, each run RUNS times (default 3):
#   - the game plays a script in its window (tenfold --script, no --headless): it starts, rests,
#     rests while xdotool moves the mouse over it with no button held, drags a piece round the
#     board twice, and drops two pieces that each clear four lines;
#   - the floor opens its window the same way, rests, is hovered, and redraws every frame with a
#     moving sprite while "dragging"; once with SDL's GL renderer, once with its software one.
# Both mark each step on stdout with their presented frames, CPU time and clock; every figure is
# the difference between two marks. It reports and checks the goals; it never fails a build.
#   usage: bench/window.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="${1:-build}"
runs="${2:-3}"
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1920x2000x24" "$0" "$@"; fi
export SDL_AUDIODRIVER=dummy
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
sizes=(450x800 1080x1920)

# The game's script. Rows 0-3 are full but for column 0 and rows 4-7 but for column 1, and the
# tray holds three upright four-cell lines: each of the two drops clears four rows. The third
# piece is the one dragged round the board and sent home; the ads are ready, as a player's are.
script="$data/driven.tfs"
{
  echo "ads banner ready"
  echo "ads interstitial ready"
  echo "ads rewarded ready"
  echo "prefs-set prefs_shown_tutorial int 1"
  printf 'prefs-set prefs_board_saved_data string {"grid":['
  sep=""
  for y in 0 1 2 3 4 5 6 7; do
    for x in 0 1 2 3 4 5 6 7 8 9; do
      if { [ "$y" -lt 4 ] && [ "$x" -eq 0 ]; } || { [ "$y" -ge 4 ] && [ "$x" -eq 1 ]; }; then continue; fi
      printf '%s{"coordX":%d,"coordY":%d,"type":1,"containStar":false}' "$sep" "$x" "$y"
      sep=","
    done
  done
  echo ']}'
  line4='{"id":"Line4","type":1,"blockAngle":90}'
  echo "prefs-set prefs_block_saved_data string {\"blocks\":[$line4,$line4,$line4],\"spawnedCount\":3}"
  echo "until-state Playing"
  echo "until-rest 10"
  echo "mark rest"
  echo "seconds 1"
  echo "mark hover"
  echo "seconds 1"
  echo "mark hover-end"
  for _ in 1 2; do
    # The finger goes round a circle under the board's middle once in 75 frames; the piece
    # floats above it, over the board.
    echo 'touch-down-tag "Selection Area 3"'
    echo "touch-move 2.5 -2"
    echo "frames 10"
    echo "mark drag"
    awk 'BEGIN { for (i = 1; i <= 75; ++i) printf "touch-move %.3f %.3f\n", 2.5 * cos(i * 6.2832 / 75), -2 + 2.5 * sin(i * 6.2832 / 75) }'
    echo "mark drag-end"
    echo "touch-cancel"
    echo "until-rest 10"
  done
  for drop in "0 0 3" "1 1 7"; do
    echo "drag-hold $drop"
    echo "mark clear"
    echo "touch-up"
    echo "until-rest 10"
    echo "mark clear-end"
  done
  echo "mark end"
  echo "seconds 0.3"
} >"$script"

samples="$data/samples"  # program size phase frames wall-ms cpu-ms
figures="$data/figures"  # program size what value
: >"$samples"
: >"$figures"

# Moves the pointer round the middle of the window, no button held, for about 0.8 s.
hover() {  # pid width height
  local wid
  wid=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1) || true
  [ -n "$wid" ] || { echo "no window of process $1 to hover over" >&2; return; }
  # shellcheck disable=SC2046
  xdotool $(awk -v w="$2" -v h="$3" -v id="$wid" 'BEGIN { for (i = 0; i < 80; ++i)
    printf "mousemove --window %s %d %d sleep 0.01 ", id, w / 2 + w / 5 * cos(i / 9), h / 2 + w / 5 * sin(i / 7) }')
}

wait_for_mark() {  # file name pid: false when the program ended first
  until grep -qs "^mark $2 " "$1"; do
    kill -0 "$3" 2>/dev/null || return 1
    sleep 0.02
  done
}

peak_rss_mb() {  # pid
  awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}

one_run() {  # name size command...
  local name="$1" size="$2"; shift 2
  local out="$data/$name.$size.out" err="$data/$name.$size.err"
  # The subshell becomes the program, so that $! is its process.
  (
    TENFOLD_T0="$(date +%s%N)"
    export TENFOLD_T0
    exec "$@"
  ) >"$out" 2>"$err" &
  local pid=$!
  if wait_for_mark "$out" hover "$pid"; then
    echo "$name $size rss-rest $(peak_rss_mb "$pid")" >>"$figures"
    hover "$pid" "${size%x*}" "${size#*x}"
  fi
  if wait_for_mark "$out" end "$pid"; then
    echo "$name $size rss-end $(peak_rss_mb "$pid")" >>"$figures"
  fi
  local status=0
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ] || ! grep -q "^mark end " "$out"; then
    echo "$name at $size stopped (status $status):" >&2
    cat "$err" >&2
    return
  fi
  awk -v n="$name" -v s="$size" '
    /^(first-frame-ms|board-frame-ms|display-hz) / { print n, s, $1, $2 }' "$err" >>"$figures"
  # Each phase runs from its mark to the next one.
  awk -v n="$name" -v s="$size" '
    $1 == "mark" {
      if (phase != "") printf "%s %s %s %d %.3f %.3f\n", n, s, phase, $4 - f, $8 - t, $6 - c
      phase = ($2 ~ /^(rest|hover|drag|clear)$/) ? $2 : ""
      f = $4; c = $6; t = $8
    }' "$out" >>"$samples"
}

start=$(date +%s)
# Other work on the machine shows in the figures.
load=$(cut -d" " -f1 /proc/loadavg)
for size in "${sizes[@]}"; do
  for _ in $(seq "$runs"); do
    one_run tenfold "$size" "$build/tenfold" --size "$size" --script "$script"
    one_run floor-gl "$size" "$build/bench/window_floor" --size "$size" --drive 1.25
    one_run floor-sw "$size" "$build/bench/window_floor" --size "$size" --drive 1.25 --software
  done
done

# Median and range of one series: "fps", "ms" (CPU per drawn frame), "core" (percent of a core)
# or "frames" of a phase's samples, or a figure from the programs' own lines; "-" when none.
series() {  # program size phase-or-figure what
  awk -v n="$1" -v s="$2" -v p="$3" -v w="$4" '
    FILENAME ~ /samples$/ && $1 == n && $2 == s && $3 == p {
      if (w == "fps") print $4 / ($5 / 1000)
      else if (w == "ms" && $4 > 0) print $6 / $4
      else if (w == "core") print 100 * $6 / $5
      else if (w == "frames") print $4
    }
    FILENAME ~ /figures$/ && $1 == n && $2 == s && $3 == p && w == "figure" { print $4 }
  ' "$samples" "$figures" | sort -g | awk '{ v[NR] = $1 } END {
      if (NR == 0) { print "-"; exit }
      print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR] }'
}
median() { awk '{ print $1 }'; }
most() { awk '{ print $1 == "-" ? "-" : $3 }'; }
show() {  # format: "M (MIN-MAX)", or M alone when all agree
  awk -v f="$1" '{
    if ($1 == "-") print "-"
    else if ($2 == $3) printf f "\n", $1
    else printf f " (" f "-" f ")\n", $1, $2, $3 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }
holds() { awk "BEGIN { exit !($1) }" 2>/dev/null; }
verdict() { if holds "$1"; then echo PASS; else echo FAIL; fi; }
cell() { printf ' %-24s' "$1"; }
programs=(tenfold floor-gl floor-sw)

hz=$(series tenfold 450x800 display-hz figure | median)
echo "Tenfold in a window against the floor, on one Xvfb display (1920x2000x24), $runs runs each."
echo "Median (range). The game paces to $hz Hz. Each figure runs between two marks of a run."
echo "Load average $load on $(nproc) cores as it began."
for size in "${sizes[@]}"; do
  echo
  printf '%-24s' "== $size"
  cell tenfold; cell "floor, GL"; cell "floor, software"; echo
  for fig in first-frame-ms:"first frame, ms":%.0f board-frame-ms:"board shown, ms":%.0f \
    rss-rest:"peak RSS at rest, MB":%.1f rss-end:"peak RSS at the end, MB":%.1f; do
    IFS=: read -r name title format <<<"$fig"
    printf '%-24s' "$title"
    for p in "${programs[@]}"; do cell "$(series "$p" "$size" "$name" figure | show "$format")"; done
    echo
  done
  for phase in rest hover; do
    printf '%-24s' "$phase: frames, % core"
    for p in "${programs[@]}"; do
      cell "$(series "$p" "$size" "$phase" frames | most), $(series "$p" "$size" "$phase" core | show %.2f)"
    done
    echo
  done
  # The floor's one kind of work is the drag's: the game's clear is set against it too.
  for phase in drag clear; do
    for what in fps:"frames a second":%.1f ms:"CPU ms a frame":%.2f core:"% of a core":%.1f; do
      IFS=: read -r name title format <<<"$what"
      printf '%-24s' "$phase: $title"
      cell "$(series tenfold "$size" "$phase" "$name" | show "$format")"
      for p in floor-gl floor-sw; do cell "$(series "$p" "$size" drag "$name" | show "$format")"; done
      echo
    done
    printf '%-24s' "$phase: game / floor"
    cell ""
    for p in floor-gl floor-sw; do
      per_frame=$(ratio "$(series tenfold "$size" "$phase" ms | median)" "$(series "$p" "$size" drag ms | median)")
      of_core=$(ratio "$(series tenfold "$size" "$phase" core | median)" "$(series "$p" "$size" drag core | median)")
      cell "x$per_frame a frame, x$of_core core"
    done
    echo
  done
done

# The goals, on the medians (the frame counts on the most of any run).
fps_ok=1 ms_ok=1 hover_ok=1 fps_said="" ms_said="" hover_said=""
for size in "${sizes[@]}"; do
  fps=$(series tenfold "$size" drag fps | median)
  holds "$fps >= 0.98 * $hz && $fps <= 1.02 * $hz" || fps_ok=0
  fps_said+="${fps_said:+, }$size $(printf %.1f "$fps")"
  game=$(series tenfold "$size" drag ms | median)
  floor=$(series floor-gl "$size" drag ms | median)
  holds "$game <= $floor" || ms_ok=0
  ms_said+="${ms_said:+, }$size $(printf %.2f "$game") against $(printf %.2f "$floor") ms"
  hovered=$(series tenfold "$size" hover frames | most)
  [ "$hovered" = 0 ] || hover_ok=0
  hover_said+="${hover_said:+, }$size $hovered"
done
core=$(series tenfold 450x800 drag core | median)
rest_frames=$(series tenfold 450x800 rest frames | most)
rest_core=$(series tenfold 450x800 rest core | median)
rss=$(series tenfold 450x800 rss-rest figure | median)
echo
echo "== goals"
echo "$(verdict "$fps_ok") frames a second while dragging within 2 % of $hz Hz: $fps_said"
echo "$(verdict "$ms_ok") CPU a drawn frame while dragging no more than the GL floor's: $ms_said"
echo "$(verdict "$core <= 25") CPU while dragging at 450x800 at most 25 % of a core: $(printf %.1f "$core") %"
echo "$(verdict "$hover_ok") no frame drawn for a hovering mouse: $hover_said"
echo "$(verdict "$rest_frames == 0 && $rest_core <= 0.5 && $rss <= 45")" \
  "at rest at 450x800 no frame, at most 0.5 % of a core and 45 MB:" \
  "$rest_frames frames, $(printf %.2f "$rest_core") %, $rss MB"
echo "($(($(date +%s) - start)) s)"
