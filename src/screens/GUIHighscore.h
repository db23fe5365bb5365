#pragma once

#include <functional>

#include "foundation/BaseBehaviour.h"

// The new-best celebration. Placeholder until the end-of-game screens are built: it ends at once.
class GUIHighscore : public BaseBehaviour {
public:
    void Show(std::function<void()> onCompleted) {
        if (onCompleted) onCompleted();
    }
};
