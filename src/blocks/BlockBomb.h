#pragma once

#include <functional>
#include <string>

#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class Node;
}

// The bomb booster's piece: dragged from the middle slot like a block piece, its position is
// where it aims. Let go over the board it explodes; elsewhere it flies back to its slot.
class BlockBomb : public BaseBehaviour {
public:
    static constexpr float FINGER_OFFSET_Y = 3.5f;
    static constexpr float MOUSE_OFFSET_Y = 1.f;
    static constexpr float MOVE_THRESHOLD = 0.2f;
    static constexpr float SNAP_BACK_SQR_DISTANCE = 0.4f;

    // Set in the scene. The game moves the bomb's target as the bomb moves while held.
    std::string m_ExplosionTemplate;
    std::function<void(const BlockBomb& bomb)> m_OnTargetMoved;

    void Configure() {}
    void ConfigureOriginalPosition(engine::Vec3 localPos);
    // `lift`: how far above the finger or the pointer the bomb floats while held.
    void HandleSelected(engine::Vec3 worldPos, float lift = FINGER_OFFSET_Y);
    void HandleMoving(engine::Vec3 worldPos);
    void HandleRelease();
    void MoveBack();
    void Explode();
    void Scale(float blockScale, float duration, std::function<void()> onComplete = nullptr);
    void Reset();
    void LateUpdate() override;

    engine::Vec3 originalPosition() const { return m_OriginalPosition; }
    engine::Vec3 targetPosition() const { return m_TargetPosition; }
    bool shouldMove() const { return m_ShouldMove; }
    bool shouldMoveBack() const { return m_ShouldMoveBack; }
    bool handMoving() const { return m_HandMoving; }
    bool handReleased() const { return m_HandReleased; }

private:
    engine::Node& Transform();

    engine::Node* m_Transform = nullptr;
    engine::Vec3 m_OriginalPosition;
    float m_Lift = FINGER_OFFSET_Y;
    bool m_HandMoving = false;
    bool m_ShouldMove = false;
    bool m_HandReleased = false;
    bool m_ShouldMoveBack = false;
    bool m_ShouldBePlaced = false;
    engine::Vec3 m_LastTargetPosition;
    engine::Vec3 m_TargetPosition;
};
