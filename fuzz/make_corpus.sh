#!/usr/bin/env bash
# Writes the seed corpus from real saves: for a few seeds the game is played, drag by drag, in
# runs of its own that keep one store, and what leaving the game saved (the board and the tray)
# is kept after every few drops. The scenario scripts seed the script parser.
#   fuzz/make_corpus.sh [path/to/tenfold]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tenfold="${1:-$root/build/tenfold}"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 - "$tenfold" "$work" "$root/fuzz/corpus" <<'PY'
import json, os, subprocess, sys
tenfold, work, corpus = sys.argv[1:4]

def run(seed, data, lines):
    path = os.path.join(work, "step.tfs")
    with open(path, "w") as f:
        f.write("\n".join(["until-state Playing"] + lines + ["focus lost", "state"]) + "\n")
    out = subprocess.run([tenfold, "--headless", "--seed", str(seed), "--data", data,
                          "--script", path], capture_output=True, text=True, check=True).stdout
    return json.loads(out.strip().splitlines()[-1])

def first_fit(board, tray):
    filled = {(x, 9 - r) for r, row in enumerate(board) for x, c in enumerate(row) if c != "."}
    for slot, piece in enumerate(tray):
        if not piece:
            continue
        cells = piece["cells"]
        fx, fy = cells[0]
        for y in range(10):
            for x in range(10):
                spots = {(x + cx - fx, y + cy - fy) for cx, cy in cells}
                if all(0 <= a < 10 and 0 <= b < 10 for a, b in spots) and not spots & filled:
                    return slot, x, y
    return None

for seed in range(1, 9):
    data = os.path.join(work, f"store{seed}")
    os.makedirs(data)
    state = run(seed, data, ["prefs-set prefs_shown_tutorial int 1"])
    for drop in range(1, 4 * seed + 1):
        move = first_fit(state["board"], state["tray"])
        if move is None or state["state"] != "Playing":
            break
        state = run(seed, data, ["drag %d %d %d" % move])
    prefs = state["prefs"]
    for key, folder in (("prefs_board_saved_data", "board"), ("prefs_block_saved_data", "tray")):
        if prefs.get(key):
            with open(os.path.join(corpus, folder, f"save-seed{seed}.json"), "w") as f:
                f.write(prefs[key])
PY
cp "$root"/tests/scenario/*.tfs "$root/fuzz/corpus/script/"
ls "$root/fuzz/corpus"/*
