#pragma once

#include <vector>

#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"

// Booster inventory and modes. Placeholder until the boosters are built: no mode is on, stars are
// not collected yet, and no rotate turn counts as in stock, since the player cannot spend one yet:
// a turn that cannot be used must not keep a full board alive.
class BoosterController : public BaseBehaviour {
public:
    void Init() {}
    void DisableAllRotate() {}
    void OnChestPressed() {}
    bool IsAvailableRotateTurn() const { return _rotateRemainingCount > 0; }
    void SetRotateRemainingCount(int count) { _rotateRemainingCount = count < 0 ? 0 : count; }
    bool isBombMode() const { return false; }
    bool isRotateMode() const { return false; }
    void CollectStars(const std::vector<engine::Vec3>& positions) { (void)positions; }

private:
    int _rotateRemainingCount = 0;
};
