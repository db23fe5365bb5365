#pragma once

#include "app/MovePredictor.h"

// The autoplay's own reading of the rules, cell by cell and by a points table of its own, with
// which it checks what the game did after each move: the game plays by the rules model, and a
// check that shared its code would agree with any fault in it.
struct PlainResult {
    BoardRows after{};
    int lines = 0;
    int points = 0;
};

// The planned drop on `before`: its cells filled, then every full row and column cleared at once.
PlainResult PlainDrop(const BoardRows& before, const PlannedMove& move);
// The bomb over (x, y): the filled cells of the 5 x 5 area round it, clipped to the board.
PlainResult PlainBomb(const BoardRows& before, int x, int y);
