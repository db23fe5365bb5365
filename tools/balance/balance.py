#!/usr/bin/env python3
"""Balance report: autoplay over many seeds, then the figures that tell whether the shape
catalogue's spawn rules play well.

    tools/balance/balance.py [--tenfold build/tenfold] [--games 1000] [--seed 1]
                             [--policy greedy|random] [--jobs 2] [--json]

The games are split over --jobs processes, each playing a consecutive run of seeds, so the
figures for the same arguments are always the same. Printed: the score distribution, the game
length in drops and in seconds of play, the line clears, how often each shape was dealt, and how
often the continue offer would come (a drop that leaves no room for any piece, turns included,
is where the game makes the offer when a rewarded video is ready).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def play(tenfold, seed, games, policy):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    cmd = [tenfold, "--headless", "--autoplay", str(games), "--seed", str(seed),
           "--policy", policy]
    done = subprocess.run(cmd, capture_output=True, text=True, env=env)
    if done.returncode not in (0, 1):
        sys.exit("balance: %s failed (%d):\n%s" % (" ".join(cmd), done.returncode, done.stderr))
    faults = [l for l in done.stderr.splitlines() if l.startswith("autoplay: game")]
    lines = [json.loads(l) for l in done.stdout.splitlines() if l.startswith("{")]
    return [l for l in lines if not l.get("summary")], [l for l in lines if l.get("summary")], faults


def percentile(values, p):
    if not values:
        return 0
    ordered = sorted(values)
    k = (len(ordered) - 1) * p / 100
    lo, hi = int(k), min(int(k) + 1, len(ordered) - 1)
    return ordered[lo] + (ordered[hi] - ordered[lo]) * (k - lo)


def spread(name, values, unit=""):
    return "%-16s mean %9.1f%s  median %9.1f  p10 %9.1f  p90 %9.1f  max %9.1f" % (
        name, statistics.fmean(values), unit, statistics.median(values),
        percentile(values, 10), percentile(values, 90), max(values))


def histogram(values, bins=10, width=40):
    top = max(values)
    step = max(1, -(-top // bins))
    counts = [0] * bins
    for v in values:
        counts[min(bins - 1, v // step)] += 1
    most = max(counts)
    out = []
    for i, c in enumerate(counts):
        out.append("  %7d-%-7d %6d %s" % (i * step, (i + 1) * step - 1, c,
                                          "#" * round(width * c / most) if most else ""))
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--tenfold", default=os.path.join(ROOT, "build", "tenfold"))
    ap.add_argument("--games", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--policy", choices=("greedy", "random"), default="greedy")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--json", action="store_true", help="print the figures as one JSON object")
    args = ap.parse_args()

    jobs = max(1, min(args.jobs, args.games))
    chunks, start = [], args.seed
    for j in range(jobs):
        n = args.games // jobs + (1 if j < args.games % jobs else 0)
        chunks.append((start, n))
        start += n
    with ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(lambda c: play(args.tenfold, c[0], c[1], args.policy), chunks))
    games = [g for r in results for g in r[0]]
    summaries = [s for r in results for s in r[1]]
    faults = [f for r in results for f in r[2]]

    dealt = {}
    drops_by_lines = [0] * 6
    for s in summaries:
        for shape, n in s["dealt"].items():
            dealt[shape] = dealt.get(shape, 0) + n
        drops_by_lines = [a + b for a, b in zip(drops_by_lines, s["dropsByLines"])]
    frames = sum(s["frames"] for s in summaries)
    wall = sum(s["frames"] / s["framesPerSecond"] for s in summaries if s["framesPerSecond"])

    scores = [g["score"] for g in games]
    drops = [g["placements"] for g in games]
    seconds = [g["gameSeconds"] for g in games]
    lost = [g for g in games if g.get("end") == "lost"]
    stuck = len(games) - len(lost)
    total_dealt = sum(dealt.values())
    placements = sum(drops)

    figures = {
        "games": len(games), "policy": args.policy, "seeds": [args.seed, args.seed + args.games - 1],
        "score": {"mean": statistics.fmean(scores), "median": statistics.median(scores),
                  "p10": percentile(scores, 10), "p90": percentile(scores, 90), "max": max(scores)},
        "drops": {"mean": statistics.fmean(drops), "median": statistics.median(drops)},
        "gameSeconds": {"mean": statistics.fmean(seconds), "median": statistics.median(seconds)},
        "dropsByLines": drops_by_lines,
        "dealt": {k: {"count": v, "share": v / total_dealt} for k, v in dealt.items()},
        "continueOffer": {"games": len(lost), "perGame": len(lost) / len(games),
                          "dropsPerOffer": placements / len(lost) if lost else None,
                          "meanScoreAtOffer": statistics.fmean(g["score"] for g in lost) if lost else None},
        "stuckGames": stuck, "faults": len(faults),
        "framesPerSecondPerProcess": frames / wall if wall else None,
    }
    if args.json:
        print(json.dumps(figures))
        return 1 if faults else 0

    print("Balance report: %d %s games, seeds %d to %d" % (len(games), args.policy, args.seed,
                                                          args.seed + args.games - 1))
    print()
    print(spread("score", scores))
    print(histogram(scores))
    print(spread("drops per game", drops))
    print(spread("seconds of play", seconds, "s"))
    print()
    print("line clears per drop: " + ", ".join(
        "%s: %d (%.2f%%)" % ("5+" if i == 5 else i, n, 100 * n / max(1, placements))
        for i, n in enumerate(drops_by_lines)))
    print()
    print("shapes dealt (%d pieces; an even share would be %.1f%%):" % (
        total_dealt, 100 / max(1, len(dealt))))
    for shape, n in sorted(dealt.items(), key=lambda kv: -kv[1]):
        print("  %-10s %7d  %5.2f%%" % (shape, n, 100 * n / total_dealt))
    print()
    if lost:
        print("continue offer: would come in %d of %d games (%.1f%%), once in every %.1f drops,"
              " at a mean score of %.0f" % (len(lost), len(games), 100 * len(lost) / len(games),
                                            placements / len(lost), figures["continueOffer"]["meanScoreAtOffer"]))
    if stuck:
        print("stuck: %d games had no drop left but a turn that would fit, and no working rotate"
              " button to make it; the offer does not come there" % stuck)
    if wall:
        print("speed: %.0f frames per second per process" % (frames / wall))
    for f in faults[:10]:
        print("FAULT " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
