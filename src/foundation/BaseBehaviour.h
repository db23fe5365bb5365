#pragma once

#include "engine/Component.h"
#include "engine/Sequence.h"

// The base of the game's scene components. C++ ownership does the clean-up at destruction: a
// destroyed component's references end with its owner, and its sequences stop with it.
class BaseBehaviour : public engine::Behaviour {
public:
    engine::SequenceHandle StartSequence(engine::Sequence sequence);
};
