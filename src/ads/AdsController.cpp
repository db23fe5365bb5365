#include "ads/AdsController.h"

AdsController* AdsController::instance = nullptr;
