/*
 * Converts between screen pixels and world units around the camera node's position, and claims or
 * gives up the scene's main camera slot as cameras join and leave.
 */
#include "engine/Camera.h"

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Screen.h"

namespace engine {

void Camera::OnAttach() {
    if (Scene* s = GetNode().GetScene()) OnJoinScene(*s);
}

void Camera::OnDetach() {
    if (Scene* s = GetNode().GetScene()) OnLeaveScene(*s);
}

Camera* Camera::MainOf(const Node& node) {
    return MainOf(node.GetScene());
}

Camera* Camera::MainOf(const Scene* scene) {
    return scene ? scene->MainCamera() : nullptr;
}

void Camera::OnJoinScene(Scene& scene) {
    if (!scene.m_MainCamera) scene.m_MainCamera = this;
}

void Camera::OnLeaveScene(Scene& scene) {
    // Only the holder clears the slot, so another camera leaving does not disturb it.
    if (scene.m_MainCamera == this) scene.m_MainCamera = nullptr;
}

float Camera::Aspect() const {
    return Screen::Aspect();
}

float Camera::PixelsPerUnit() const {
    // A screen 1000 pixels high with size 5 gives 1000 / 10 = 100 pixels per unit. The fallback of
    // 1 avoids dividing by zero.
    return orthographicSize > 0 ? Screen::Height() / (2 * orthographicSize) : 1.f;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Vec3 c = GetNode().Position();
    const float ppu = PixelsPerUnit();
    // At 100 pixels per unit, a point 200 pixels right of the screen's centre lands 2 units right
    // of the camera.
    return {c.x + (screen.x - Screen::Width() * 0.5f) / ppu,
            c.y + (screen.y - Screen::Height() * 0.5f) / ppu, screen.z};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 c = GetNode().Position();
    const float ppu = PixelsPerUnit();
    return {Screen::Width() * 0.5f + (world.x - c.x) * ppu,
            Screen::Height() * 0.5f + (world.y - c.y) * ppu};
}

}  // namespace engine
