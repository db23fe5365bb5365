#pragma once

#include <vector>

#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"
#include "foundation/PrefsUtils.h"

// Booster inventory and modes. Placeholder until the boosters are built: the rotate turns in
// stock are the stored count (3 on a fresh install), no mode is on, stars are not collected yet.
class BoosterController : public BaseBehaviour {
public:
    void Init() { _rotateRemainingCount = PrefsUtils::GetInt("prefs_rotate_count", 3); }
    void DisableAllRotate() {}
    void OnChestPressed() {}
    bool IsAvailableRotateTurn() const { return _rotateRemainingCount > 0; }
    bool isBombMode() const { return false; }
    bool isRotateMode() const { return false; }
    void CollectStars(const std::vector<engine::Vec3>& positions) { (void)positions; }

private:
    int _rotateRemainingCount = 3;
};
