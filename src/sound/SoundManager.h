#pragma once

#include "foundation/Singleton.h"

// Every sound of the game behind its named operation. Placeholder until the sound set is built:
// every operation is silent.
class SoundManager : public Singleton<SoundManager> {
public:
    void PlayClick() {}
    void PlayStartGame() {}
    void PlayLose() {}
};
