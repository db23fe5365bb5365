#pragma once

#include "board/GridElementType.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class TextRenderer;
}

// The points of a line clear, rising from where the piece landed. A plain first look: the
// score feedback gives it its final one.
class FloatingScore : public BaseBehaviour {
public:
    engine::TextRenderer* m_Text = nullptr;  // set in the scene
    void Show(int score, GridElementType type);
};
