#pragma once

#include "foundation/BaseBehaviour.h"

// Booster inventory and modes. Placeholder until the boosters are built.
class BoosterController : public BaseBehaviour {
public:
    void Init() {}
    void DisableAllRotate() {}
};
