#pragma once

#include "screens/BasePopup.h"

// The pause popup. Its buttons (sound, replay, resume, rating, privacy) arrive with the menus;
// for now it only appears and goes as every popup does.
class GUIPausePopup : public BasePopup {};
