#pragma once

#include <functional>

#include "foundation/BaseBehaviour.h"

// The tray of three slots. Placeholder until the pieces and the spawner are built: it completes
// every call at once and deals nothing.
class BlockSpawner : public BaseBehaviour {
public:
    void Configure(std::function<void()> onComplete) {
        if (onComplete) onComplete();
    }
    void ShowBlocks() {}
    void LoadSavedBlocks() {}
    void SaveBlocks() {}
    void Reset() {}
    void HandleLose() {}
};
