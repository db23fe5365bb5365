#pragma once

#include "foundation/BaseBehaviour.h"

// The game-over screen. Placeholder until the end-of-game screens are built.
class GUIGameOver : public BaseBehaviour {
public:
    void Configure() {}
    void Show(int score, int highscore) {
        (void)score;
        (void)highscore;
    }
};
