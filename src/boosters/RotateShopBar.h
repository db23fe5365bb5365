#pragma once

#include "engine/Sequence.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class Node;
class TextRenderer;
}  // namespace engine
class SoundManager;

// A bar that shows the stored rotate count and flashes when a turn arrives.
class RotateShopBar : public BaseBehaviour {
public:
    static constexpr float RECEIVED_DURATION = 1.5f;

    // Set in the scene.
    SoundManager* m_Sound = nullptr;
    engine::Node* _rotateIconTransform = nullptr;
    engine::TextRenderer* _rotateCountText = nullptr;
    engine::Node* _receivedRotateIconObject = nullptr;

    void Init();
    void UpdateRotateCount();
    void AnimateReceivingRotateIcon();

    engine::Node* rotateIconTransform() const { return _rotateIconTransform; }

private:
    engine::Sequence YieldAnimateReceivingRotateIcon();
};
