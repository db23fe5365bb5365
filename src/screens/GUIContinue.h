#pragma once

#include "foundation/BaseBehaviour.h"

// The continue offer. Placeholder until the end-of-game screens are built.
class GUIContinue : public BaseBehaviour {
public:
    void Configure() {}
};
