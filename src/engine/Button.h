#pragma once

#include <cstdint>
#include <functional>

#include "engine/Component.h"

namespace engine {

// A tappable UI rectangle. A press and a lift on the same button make a click.
class Button : public Component {
public:
    std::function<void()> onClick;
    bool interactable = true;

    void Click() {
        ++s_Clicks;
        if (onClick) onClick();
    }
    // How many clicks any button has had: a script checks that its tap landed.
    static uint64_t ClickCount() { return s_Clicks; }

private:
    static inline uint64_t s_Clicks = 0;
};

}  // namespace engine
