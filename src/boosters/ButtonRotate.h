#pragma once

#include "foundation/BaseBehaviour.h"

namespace engine {
class Node;
class Sprite;
class SpriteRenderer;
}  // namespace engine

// A rotate button whose face follows the stored rotate count and whose arrow turns over when
// rotate mode goes on or off.
class ButtonRotate : public BaseBehaviour {
public:
    static constexpr float TURN_DURATION = 0.6f;

    // Set in the scene.
    engine::SpriteRenderer* _buttonRenderer = nullptr;
    engine::SpriteRenderer* _rotateIconRenderer = nullptr;
    engine::Node* _rotateIconTransform = nullptr;
    const engine::Sprite* _normalButtonSprite = nullptr;
    const engine::Sprite* _pressedButtonSprite = nullptr;  // never shown
    const engine::Sprite* _disableButtonSprite = nullptr;
    const engine::Sprite* _rotateOnSprite = nullptr;
    const engine::Sprite* _rotateOffSprite = nullptr;

    void Init();
    void UpdateButtonState();
    void EnableRotate();
    void DisableRotate();

    bool enabledRotate() const { return _enabledRotate; }

private:
    bool _enabledRotate = false;
};
