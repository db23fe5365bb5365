#pragma once

#include <functional>

#include "foundation/BaseBehaviour.h"

namespace engine {
class Image;
}

// The full-screen fade to black and back between the loading screen and the game.
class GUITransition : public BaseBehaviour {
public:
    static constexpr float ANIMATION_DURATION = 0.2f;
    engine::Image* m_ShadowImage = nullptr;  // set in the scene

    void Configure();
    void Show(std::function<void()> onCompleted = {});
    void Hide(std::function<void()> onCompleted = {});
};
