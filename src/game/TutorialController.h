#pragma once

#include "foundation/BaseBehaviour.h"

struct TutorialData;

// The tutorial. Placeholder until the tutorial boards are built: no tutorial board is loaded, so
// start-up restores the saved game.
class TutorialController : public BaseBehaviour {
public:
    void Configure() {}
    void HandleTutorial() {}
};
