#pragma once

#include <cstdint>

#include "engine/Component.h"

namespace engine {

// Anything the world pass draws: sprites, world text and world-space canvases. Drawn by
// ascending sorting order, then in creation order.
class Drawable : public Component {
public:
    int sortingOrder = 0;
    bool enabled = true;

    void OnAttach() override;
    void OnDetach() override;
    void OnJoinScene(Scene& scene) override;
    void OnLeaveScene(Scene& scene) override;
    // Counted by the scene it joined.
    uint64_t CreationIndex() const { return m_CreationIndex; }

private:
    uint64_t m_CreationIndex = 0;
};

}  // namespace engine
