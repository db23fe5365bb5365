#pragma once

#include "foundation/BaseBehaviour.h"

// Gives its pooled object back after a while, counting again at every reuse.
class AutoDespawn : public BaseBehaviour {
public:
    float m_DelayTime = 4;  // seconds, set in the scene

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Sequence DoDespawn();

    engine::SequenceHandle m_Countdown;
};
