#pragma once

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A box in its node's local space that answers hit tests; its node's tag names what was hit.
class BoxCollider2D : public Component {
public:
    Vec2 size{1, 1};
    Vec2 offset;
    int order = 0;  // higher lies on top
    bool enabled = true;

    void OnAttach() override;
    void OnDetach() override;
    bool Contains(Vec2 world) const;
    Vec2 WorldCenter() const;

    // The topmost active collider at a world point (higher order first, then the newest).
    static BoxCollider2D* OverlapPoint(Vec2 world);
    static BoxCollider2D* FindByTag(std::string_view tag);
    static const std::vector<BoxCollider2D*>& All() { return s_All; }

private:
    static inline std::vector<BoxCollider2D*> s_All;
};

}  // namespace engine
