#pragma once

#include <cstdint>
#include <vector>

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
    uint64_t CreationIndex() const { return m_CreationIndex; }
    static const std::vector<Drawable*>& All() { return s_All; }

private:
    uint64_t m_CreationIndex = 0;
    static inline std::vector<Drawable*> s_All;
    static inline uint64_t s_NextIndex = 0;
};

}  // namespace engine
