#!/usr/bin/env bash
# Builds the fuzz targets with clang++-14 (libFuzzer, ASan, UBSan) and runs them.
#   fuzz/run.sh [--build DIR] [--runs N | --seconds S] [--build-only | --no-build] [TARGET...]
# TARGET is board, tray or script (all three by default). Each target starts from its seed corpus
# in fuzz/corpus/TARGET; what it finds new goes to DIR/corpus/TARGET, a crash to DIR/findings/.
# A finding is shown again with its report and fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/build/fuzz-build"
runs=3000
seconds=""
build=1
run=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) dir="$2"; shift ;;
    --runs) runs="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --build-only) run=0 ;;
    --no-build) build=0 ;;
    board|tray|script) targets+=("$1") ;;
    *) echo "fuzz/run.sh: unknown argument: $1" >&2; exit 2 ;;
  esac
  shift
done
[ ${#targets[@]} -eq 0 ] && targets=(board tray script)

if [ "$build" = 1 ]; then
  command -v clang++-14 >/dev/null || { echo "fuzz/run.sh: clang++-14 is not installed" >&2; exit 2; }
  cmake -S "$root/fuzz" -B "$dir" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$dir" -j "${JOBS:-$(nproc)}"
fi
[ "$run" = 1 ] || exit 0

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
# Leaks of a process that never ends a run are not findings; UBSan stops at its first report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}:abort_on_error=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}:halt_on_error=1"
status=0
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t" "$dir/findings"
  rm -f "$dir/findings/$t-"*
  limit=(-runs="$runs")
  [ -n "$seconds" ] && limit=(-max_total_time="$seconds")
  echo "fuzz: $t (${limit[*]})"
  # The game logs every bad save it meets; the fuzzer's own lines and any report still show
  # when the finding is run again below.
  if ! "$dir/fuzz_$t" "${limit[@]}" -dict="$root/fuzz/dict/$t.dict" -max_len=4096 -timeout=20 -rss_limit_mb=4096 \
      -close_fd_mask=2 -artifact_prefix="$dir/findings/$t-" \
      "$dir/corpus/$t" "$root/fuzz/corpus/$t"; then
    status=1
    for f in "$dir/findings/$t-"*; do
      [ -e "$f" ] || continue
      echo "fuzz: $t found $f:"
      "$dir/fuzz_$t" "$f" 2>&1 | grep -v "not set in the scene" | tail -40 || true
    done
  fi
done
exit $status
