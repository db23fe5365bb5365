#pragma once

#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class RectTransform;
}

// Remembers two anchored positions of a screen element, for a layout to move it between.
class GUIMovementItem : public BaseBehaviour {
public:
    // Set in the scene, or by the operations below.
    engine::RectTransform* m_RectTransform = nullptr;
    engine::Vec2 m_OriginalAnchorPosition;
    engine::Vec2 m_TargetAnchorPosition;

    // After the scene has set the values: a missing rectangle is the element's own.
    void OnValidate();

    void SetOriginalAnchorFromCurrentAnchor();
    void ApplyOriginalAnchorFromCurrentAnchor();
    void SetTargetAnchorFromCurrentAnchor();
    void ApplyTargetAnchorFromCurrentAnchor();

    engine::RectTransform* rectTrans() const { return m_RectTransform; }
    engine::Vec2 originalAnchorPosition() const { return m_OriginalAnchorPosition; }
    engine::Vec2 targetAnchorPosition() const { return m_TargetAnchorPosition; }
};
