#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/TextRenderer.h"

namespace engine {

// UI text centred vertically in its rectangle; `fontSize` in canvas units.
class Text : public Component {
public:
    std::string text;
    float fontSize = 40;
    bool bold = true;
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::Center;
    bool enabled = true;
};

}  // namespace engine
