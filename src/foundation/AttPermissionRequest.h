#pragma once

#include "foundation/BaseBehaviour.h"

// Asks for the app-tracking permission where a platform has one, before any advertising starts.
// None of the platforms the game builds for has it, so there is nothing to ask.
class AttPermissionRequest : public BaseBehaviour {
public:
    void Awake() override {}
};
