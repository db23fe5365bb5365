#!/usr/bin/env bash
# Window figures against the floor of a minimal SDL program, in the same Xvfb run:
# time to the first presented frame, CPU at rest in Playing, peak memory.
#   usage: bench/window.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"; fi
export SDL_AUDIODRIVER=dummy
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

measure() {  # name, command...
  local name="$1"; shift
  local log="$data/$name.log"
  TENFOLD_T0="$(date +%s%N)" "$@" 2>"$log" &
  local pid=$!
  sleep 4  # the game is in Playing after about 2 s
  local t1 c1 t2 c2
  read -r c1 < <(awk '{print $14 + $15}' "/proc/$pid/stat")
  t1=$(date +%s%N)
  sleep 5
  read -r c2 < <(awk '{print $14 + $15}' "/proc/$pid/stat")
  t2=$(date +%s%N)
  local hz; hz=$(getconf CLK_TCK)
  local cpu; cpu=$(awk -v c="$((c2 - c1))" -v hz="$hz" -v ns="$((t2 - t1))" 'BEGIN { printf "%.2f", 100 * c / hz / (ns / 1e9) }')
  local hwm; hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  local first; first=$(awk '/first-frame-ms/ {print $2}' "$log")
  printf '%-8s first frame %7s ms   CPU at rest %6s %%   peak RSS %7.1f MB\n' "$name" "$first" "$cpu" "$(awk -v k="$hwm" 'BEGIN{print k/1024}')"
}

measure floor "$build/bench/window_floor"
measure tenfold "$build/tenfold" --data "$data/game"
