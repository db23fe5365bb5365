#include "board/AutoDespawn.h"

#include "engine/Node.h"
#include "engine/Pool.h"

void AutoDespawn::OnEnable() {
    m_Countdown.Stop();
    m_Countdown = StartSequence(DoDespawn());
}

void AutoDespawn::OnDisable() {
    // Back in the pool early: the old countdown must not cut the next use short.
    m_Countdown.Stop();
}

engine::Sequence AutoDespawn::DoDespawn() {
    co_await engine::Seconds(m_DelayTime);
    if (engine::Pool* pool = engine::Pool::Of(GetNode())) pool->Despawn(NodePtr());
}
