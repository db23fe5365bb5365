#include "app/FingerDriver.h"

#include <algorithm>

#include "blocks/Block.h"
#include "blocks/BlockBomb.h"
#include "blocks/BlockSpawner.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

namespace {

// How close counts as over the goal, and as at rest behind the finger.
constexpr float kOverGoal = 0.02f;
constexpr float kAtRest = 0.01f;

engine::Vec2 ToScreen(engine::Vec3 world) {
    const engine::Camera* cam = engine::Camera::MainOf(engine::SceneManager::Active());
    return cam ? cam->WorldToScreenPoint({world.x, world.y, 0}) : engine::Vec2{};
}

// The finger is fed to the tray's own scene, whose frames apply it.
engine::Input* InputOf(const BlockSpawner& tray) {
    engine::Scene* scene = tray.GetNode().GetScene();
    return scene ? &scene->Input() : nullptr;
}

}  // namespace

FingerDriver::FingerDriver(int64_t finger, const BlockSpawner& tray, int slot, engine::Vec3 goal,
                           float maxStep)
    : m_Id(finger),
      m_Tray(tray),
      m_Slot(slot),
      m_Block(tray.GetBlock(slot)),
      m_Bomb(slot == 1 ? tray.GetBlockBomb() : nullptr),
      m_Goal(goal),
      m_MaxStep(maxStep) {}

void FingerDriver::Press(engine::Vec2 world) {
    m_Finger = engine::Vec3(world);
    if (engine::Input* input = InputOf(m_Tray)) input->FingerDown(m_Id, ToScreen(m_Finger));
}

FingerDriver::Progress FingerDriver::Next() {
    engine::Vec3 lag, aim;
    if (m_Bomb) {
        if (m_Tray.GetBlockBomb() != m_Bomb) return Progress::Lost;
        lag = m_Bomb->GetNode().Position() - m_Bomb->targetPosition();
        aim = m_Bomb->GetNode().Position();
    } else {
        if (!m_Block || m_Tray.GetBlock(m_Slot) != m_Block || m_Block->elements().empty())
            return Progress::Lost;
        lag = m_Block->GetNode().Position() - m_Block->targetPosition();
        aim = m_Block->elements().front()->Position();
    }
    // The piece trails its target; aim for where it will be once it has caught up.
    const engine::Vec3 delta = m_Goal - aim + lag;
    const float d = engine::Vec2(delta.x, delta.y).Magnitude();
    // The game previews the drop from where the piece stands, so a finger at rest needs no
    // further move once the piece has caught up.
    if (d < kOverGoal)
        return engine::Vec2(lag.x, lag.y).Magnitude() < kAtRest ? Progress::Arrived
                                                                : Progress::Waiting;
    const float step = std::min(d, m_MaxStep) / d;
    m_Finger = m_Finger + engine::Vec3(delta.x * step, delta.y * step, 0);
    if (engine::Input* input = InputOf(m_Tray)) input->FingerMove(m_Id, ToScreen(m_Finger));
    return Progress::Moved;
}

void FingerDriver::Release() {
    if (engine::Input* input = InputOf(m_Tray)) input->FingerUp(m_Id, ToScreen(m_Finger));
}

void FingerDriver::Cancel() {
    if (engine::Input* input = InputOf(m_Tray)) input->FingerCancel(m_Id);
}
