#!/usr/bin/env bash
# Takes the same headless shots with two builds and compares them pixel by pixel: the loading
# screen, the tutorial, the start of play, a piece growing from the tray and held over the board,
# a four-line clear in flight, the pause popup, the new-best celebration and the game-over
# screen, at three sizes.
#   usage: bench/shot_compare.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR [OUT_DIR]
# A pixel counts as changed when a channel differs by more than FUZZ (default 2%). Drawing a
# sprite without a scaled copy sharpens its edges and thin lines, so a pixel counts as changed
# beyond an edge only when it also lies outside what the other shot has within one pixel of it;
# a shot fails when more than LIMIT (default 1.5) percent of its pixels changed so. For scale: the
# start of play moved by one pixel changes 0.6 % so, by two pixels 9 %, 3 % brighter 2.6 %.
# The shots and the difference images stay in OUT_DIR (default a temporary folder, removed at the
# end).
set -euo pipefail
if [ $# -lt 2 ]; then
  sed -n '2,14p' "$0" >&2
  exit 2
fi
before="$(cd "$1" && pwd)"
after="$(cd "$2" && pwd)"
fuzz="${FUZZ:-2%}"
limit="${LIMIT:-1.5}"
command -v compare >/dev/null || { echo "needs ImageMagick's compare" >&2; exit 2; }
if [ $# -ge 3 ]; then
  out="$3"
  mkdir -p "$out"
else
  out="$(mktemp -d)"
  trap 'rm -rf "$out"' EXIT
fi
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

# A board as the save stores it: wood wherever the predicate (a function of x and y) holds, with
# a star at (2, 1) when that cell is filled.
board() {
  local cells=() x y
  for y in $(seq 0 9); do
    for x in $(seq 0 9); do
      if "$1" "$x" "$y"; then
        cells+=("{\"coordX\":$x,\"coordY\":$y,\"type\":1,\"containStar\":$([ "$x$y" = 21 ] && echo true || echo false)}")
      fi
    done
  done
  local IFS=,
  echo "{\"grid\":[${cells[*]}]}"
}
four_rows_but_column_5() { [ "$2" -lt 4 ] && [ "$1" != 5 ]; }
checkerboard_but_corner() { [ $((($1 + $2) % 2)) = 0 ] && [ "$1$2" != 00 ]; }
tray() { echo "{\"blocks\":[$1],\"spawnedCount\":3}"; }
piece() { echo "{\"id\":\"$1\",\"type\":1,\"blockAngle\":$2}"; }

scripts="$out/scripts"
mkdir -p "$scripts"
cat >"$scripts/start.tfs" <<EOF
frames 2
shot loading.png
until-state Playing
seconds 1.5
shot tutorial.png
EOF
cat >"$scripts/play.tfs" <<EOF
prefs-set prefs_shown_tutorial int 1
until-state Playing
seconds 1
shot start.png
touch-down-tag "Selection Area 1"
frames 3
shot grow.png
touch-move 0 1
frames 20
shot drag.png
touch-up
seconds 1
click PauseButton
seconds 0.3
shot pause.png
EOF
cat >"$scripts/clear.tfs" <<EOF
prefs-set prefs_shown_tutorial int 1
prefs-set prefs_board_saved_data string $(board four_rows_but_column_5)
prefs-set prefs_block_saved_data string $(tray "$(piece Line4 90),$(piece Square2 0),$(piece T4 0)")
until-state Playing
seconds 1
drag 0 5 3
shot clear1.png
frames 8
shot clear2.png
frames 30
shot clear3.png
EOF
# Dead ends: the new-best celebration, then a game lost under an old best.
for best in 0 500; do
  cat >"$scripts/lose$best.tfs" <<EOF
prefs-set prefs_shown_tutorial int 1
prefs-set prefs_high_score int $best
prefs-set prefs_board_saved_data string $(board checkerboard_but_corner)
prefs-set prefs_block_saved_data string $(tray "$(piece Single 0),$(piece Line2 0),$(piece Line2 90)")
until-state Playing
seconds 1
drag 0 0 0
until-state Lose
seconds 6
shot lose$best.png
EOF
done

sizes=(450x800 1280x720 1080x1920)
pids=()
for side in before after; do
  build="$before"
  [ "$side" = after ] && build="$after"
  for size in "${sizes[@]}"; do
    for script in "$scripts"/*.tfs; do
      dir="$out/$side/$size"
      mkdir -p "$dir"
      (cd "$dir" && "$build/tenfold" --headless --size "$size" --script "$script" >/dev/null 2>"$(basename "$script" .tfs).log") &
      pids+=($!)
    done
  done
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
if [ "$failed" = 1 ]; then
  echo "a script failed; see the logs in $out" >&2
  exit 1
fi

# Pixels of $1 that lie outside the range of $2's 3x3 neighbourhood by more than the fuzz, as a
# black and white map in $3: a sharper or softer edge, or one moved by less than a pixel, stays
# inside that range; a shift, a missing or extra piece, or another colour does not.
outside() {
  local t="$3.tmp"
  convert "$2" -alpha off -morphology Erode Square:1 "$t.low.png"
  convert "$2" -alpha off -morphology Dilate Square:1 "$t.high.png"
  convert "$1" -alpha off "$t.png"
  convert "$t.png" "$t.low.png" -compose Minus_Dst -composite "$t.below.png"
  convert "$t.png" "$t.high.png" -compose Minus_Src -composite "$t.above.png"
  convert "$t.below.png" "$t.above.png" -compose Lighten -composite -separate \
    -evaluate-sequence max -threshold "$fuzz" "$3"
  rm -f "$t".*
}

measure() {  # size name: one line of the table
  local b="$out/before/$1/$2.png" a="$out/after/$1/$2.png" d="$out/after/$1/$2"
  # compare exits 1 when the images differ; its count goes to standard error.
  local strict
  strict="$(compare -metric AE -fuzz "$fuzz" "$b" "$a" "$d.diff.png" 2>&1 >/dev/null || true)"
  outside "$a" "$b" "$d.added.png"
  outside "$b" "$a" "$d.lost.png"
  local beyond
  beyond="$(convert "$d.added.png" "$d.lost.png" -compose Lighten -composite \
    -format '%[fx:round(mean*w*h)]' info:)"
  convert "$d.added.png" "$d.lost.png" -compose Lighten -composite "$d.beyond.png"
  rm -f "$d.added.png" "$d.lost.png"
  awk -v s="$1" -v n="$2" -v c="${strict%% *}" -v e="$beyond" -v p="${1%x*}" -v q="${1#*x}" \
    -v l="$limit" 'BEGIN {
      px = p * q; printf "%-10s %-9s %9d %7.3f %9d %7.3f%s\n", s, n, c, 100 * c / px, e,
        100 * e / px, (100 * e / px > l ? "  too much" : "") }'
}

for size in "${sizes[@]}"; do
  for shot in "$out/before/$size"/*.png; do
    measure "$size" "$(basename "$shot" .png)" >"$out/after/$size/$(basename "$shot" .png).line" &
  done
done
wait
printf '%-10s %-9s %17s %17s\n' "" "" "pixels changed" "beyond an edge"
for size in "${sizes[@]}"; do
  cat "$out/after/$size"/*.line
done | tee "$out/table.txt"
[ $# -ge 3 ] && echo "shots, differences (*.diff.png) and changes beyond an edge (*.beyond.png) in $out"
if grep -q "too much" "$out/table.txt"; then
  echo "some shots changed beyond an edge in more than $limit % of their pixels" >&2
  exit 1
fi
