#pragma once

#include <string>

#include "engine/Drawable.h"
#include "engine/Math.h"

namespace engine {

enum class TextAnchor { Left, Center, Right };

// Text drawn in the world at its node; `fontSize` is the line height in world units.
class TextRenderer : public Drawable {
public:
    std::string text;
    float fontSize = 0.5f;
    bool bold = true;
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::Center;
};

}  // namespace engine
