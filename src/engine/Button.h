#pragma once

#include <cstdint>
#include <functional>

#include "engine/Component.h"

namespace engine {

class Scene;

// A tappable UI rectangle. A press and a lift on the same button make a click.
class Button : public Component {
public:
    std::function<void()> onClick;
    bool interactable = true;
    // A finger holds it and still lies over it: it is drawn pressed, a little smaller and darker.
    bool held = false;

    static constexpr float HELD_SCALE = 0.95f;
    static constexpr float HELD_SHADE = 0.82f;

    // Counted by its scene.
    void Click();
    // How many clicks a scene's buttons have had: a script checks that its tap landed.
    static uint64_t ClickCount(const Scene* scene);
};

}  // namespace engine
