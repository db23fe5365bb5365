#pragma once

#include "engine/Sequence.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class BoxCollider2D;
class Node;
class SpriteRenderer;
class TextRenderer;
}  // namespace engine
class SoundManager;

// One booster's button under the board: its count, whether it takes presses, its pulse while
// its mode is on, and the flash when a booster arrives.
class ButtonBooster : public BaseBehaviour {
public:
    static constexpr const char* HIGHLIGHT_ID = "button_booster_highlight";

    // Set in the scene. The plus badge may be absent.
    SoundManager* m_Sound = nullptr;
    engine::BoxCollider2D* m_Collider = nullptr;
    engine::Node* _boosterIconTransform = nullptr;
    engine::Node* m_PlusObject = nullptr;
    engine::SpriteRenderer* m_DisableRenderer = nullptr;
    engine::SpriteRenderer* m_HighlightRenderer = nullptr;
    engine::Node* m_InfoGroupObject = nullptr;
    engine::SpriteRenderer* m_CancelButtonRenderer = nullptr;
    engine::TextRenderer* _rotateCountText = nullptr;
    engine::Node* _receivedEffect = nullptr;

    void Init();
    void UpdateBoosterRemainingCount(int count);
    void Enable();
    void Disable();
    void TurnOnHighlight();
    void TurnOffHighlight();
    void UseBomb();
    void CancelBomb();
    void UseRotate();
    void CancelRotate();
    void AnimateReceivingBoosterIcon();
    engine::Sequence YieldAnimateReceivingBoosterIcon();

    engine::Node* pBoosterIconTransform() const { return _boosterIconTransform; }
    bool IsEnabled() const { return m_Enabled; }

private:
    bool m_Enabled = true;
};
