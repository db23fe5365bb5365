#!/usr/bin/env bash
# Plays the same seeded autoplay games with two builds of the program and compares every game's
# line, speed figures aside: a change that should not change play (a rule moved, a presenter
# rewritten) must leave them all alike.
#   usage: bench/autoplay_compare.sh BEFORE_BINARY AFTER_BINARY [GAMES] [SEED]
set -euo pipefail
if [ $# -lt 2 ]; then
  sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
old=$1 new=$2 games=${3:-40} seed=${4:-1}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The speed of a run is the machine's, not the game's.
strip() {
  python3 -c 'import json, sys
for line in sys.stdin:
    d = json.loads(line)
    for k in ("gamesPerSecond", "framesPerSecond"):
        d.pop(k, None)
    print(json.dumps(d, sort_keys=True))'
}
status=0
for policy in greedy random; do
  "$old" --headless --autoplay "$games" --policy "$policy" --seed "$seed" 2>/dev/null | strip >"$work/old"
  "$new" --headless --autoplay "$games" --policy "$policy" --seed "$seed" 2>/dev/null | strip >"$work/new"
  if cmp -s "$work/old" "$work/new"; then
    echo "$policy: $games games alike"
  else
    echo "$policy: the games differ:"
    diff "$work/old" "$work/new" | head -20
    status=1
  fi
done
exit $status
