#pragma once

#include "engine/Component.h"

namespace engine {

// Fades a UI subtree and decides whether it takes touches.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool blocksRaycasts = true;
    bool interactable = true;
};

}  // namespace engine
