#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Sprite;

// A UI picture filling its rectangle; `fillAmount` shows only its left part (bars).
class Image : public Component {
public:
    const Sprite* sprite = nullptr;
    Color color = Color::White();
    float fillAmount = 1;
    bool filled = false;
    bool enabled = true;
    bool raycastTarget = true;  // takes touches, so nothing under it gets them
};

}  // namespace engine
