#pragma once

#include <vector>

#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"

// Booster inventory and modes. Placeholder until the boosters are built: no rotate turn is in
// stock, no mode is on, and stars are not collected yet.
class BoosterController : public BaseBehaviour {
public:
    void Init() {}
    void DisableAllRotate() {}
    void OnChestPressed() {}
    bool IsAvailableRotateTurn() const { return false; }
    bool isBombMode() const { return false; }
    bool isRotateMode() const { return false; }
    void CollectStars(const std::vector<engine::Vec3>& positions) { (void)positions; }
};
