#pragma once

#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Scene;

// A box in its node's local space that answers hit tests; its node's tag names what was hit.
class BoxCollider2D : public Component {
public:
    Vec2 size{1, 1};
    Vec2 offset;
    int order = 0;  // higher lies on top
    bool enabled = true;

    void OnAttach() override;
    void OnDetach() override;
    void OnJoinScene(Scene& scene) override;
    void OnLeaveScene(Scene& scene) override;
    bool Contains(Vec2 world) const;
    Vec2 WorldCenter() const;

    // Among one scene's colliders: the topmost active one at a world point (higher order
    // first, then the newest), and the newest active one with a tag. No scene has none.
    static BoxCollider2D* OverlapPoint(const Scene* scene, Vec2 world);
    static BoxCollider2D* FindByTag(const Scene* scene, std::string_view tag);
};

}  // namespace engine
