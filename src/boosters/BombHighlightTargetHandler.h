#pragma once

#include "foundation/BaseBehaviour.h"

// The bomb's target marker. Placeholder until the bomb is built.
class BombHighlightTargetHandler : public BaseBehaviour {
public:
    void Init() {}
};
