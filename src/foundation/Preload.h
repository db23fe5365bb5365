#pragma once

#include "foundation/BaseBehaviour.h"

// The bootstrap scene's one component: it opens the game scene.
class Preload : public BaseBehaviour {
public:
    static constexpr const char* GAME_SCENE = "GamePlay";
    void Awake() override;
};
