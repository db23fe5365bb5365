#pragma once

#include "foundation/BaseBehaviour.h"

// The advertising controller. Placeholder until advertising is built: shows nothing.
class AdsController : public BaseBehaviour {
public:
    static AdsController* instance;
    void ShowInterstitial() {}
};
