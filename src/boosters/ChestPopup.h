#pragma once

#include <cstdint>

#include "engine/Sequence.h"
#include "foundation/BaseBehaviour.h"
#include "rules/BoosterType.h"

namespace engine {
class Node;
class Sprite;
class SpriteRenderer;
class TextRenderer;
}  // namespace engine

// The bubble beside the chest that says what the next chest holds.
class ChestPopup : public BaseBehaviour {
public:
    // Set in the scene.
    engine::SpriteRenderer* _iconRenderer = nullptr;
    engine::TextRenderer* _amountText = nullptr;
    const engine::Sprite* _iconRotateSprite = nullptr;
    const engine::Sprite* _iconSwitchSprite = nullptr;
    const engine::Sprite* _iconBombSprite = nullptr;

    void Init();
    void UpdateInfo(BoosterType type, int amount);
    void Show();
    void Hide();
    void ShowThenAutomaticHide();
    // Any tap closes an open popup.
    void Update() override;

    bool pIsShowing() const { return _showing; }
    engine::Node& VTransform();

private:
    engine::Sequence YieldShowThenAutomaticHide();

    bool _showing = false;
    int64_t m_ShownFrame = -1;
    engine::Node* m_Transform = nullptr;
};
