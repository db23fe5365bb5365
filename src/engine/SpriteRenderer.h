#pragma once

#include "engine/Drawable.h"
#include "engine/Math.h"

namespace engine {

class Sprite;

// A sprite drawn in the world at its node, centred, `size` world units before the node's scale.
class SpriteRenderer : public Drawable {
public:
    const Sprite* sprite = nullptr;
    Color color = Color::White();
    Vec2 size{1, 1};
    bool drawWhenNoSprite = false;  // a plain coloured box when no sprite is set
};

}  // namespace engine
