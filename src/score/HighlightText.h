#pragma once

#include "foundation/BaseBehaviour.h"

namespace engine {
class Sprite;
class SpriteRenderer;
}  // namespace engine

// A praise picture ("Good", "Great", "Perfect") under a big clear, on the floating score's
// timeline, back to the pool when it ends.
class HighlightText : public BaseBehaviour {
public:
    engine::SpriteRenderer* m_Renderer = nullptr;  // set in the scene

    // After the scene has set the values: a missing renderer is the object's own.
    void OnValidate();
    void Show(const engine::Sprite* sprite);
    // On a narrow screen the edge of the board lies near the screen's: the word moves in so
    // that it shows whole.
    void KeepInsideTheSafeArea();

    const engine::Sprite* sprite() const;
};
