#pragma once

#include "foundation/BaseBehaviour.h"

class GUIGameOver;

// Sits on the game-over screen's animated object and passes its animation events on.
class GUIGameOverEvent : public BaseBehaviour {
public:
    GUIGameOver* m_Manager = nullptr;  // set in the scene

    // Raised at the end of "game_over_hide".
    void OnHided();
};
