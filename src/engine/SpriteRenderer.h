#pragma once

#include "engine/Drawable.h"
#include "engine/Math.h"

namespace engine {

class Sprite;

// A sprite drawn in the world at its node, `size` world units before the node's scale, placed by
// its pivot (0.5, 0.5 centres it; 0, 0.5 puts its left edge on the node, for a bar that grows).
class SpriteRenderer : public Drawable {
public:
    const Sprite* sprite = nullptr;
    Color color = Color::White();
    Vec2 size{1, 1};
    Vec2 pivot{0.5f, 0.5f};
    bool drawWhenNoSprite = false;  // a plain coloured box when no sprite is set
};

}  // namespace engine
