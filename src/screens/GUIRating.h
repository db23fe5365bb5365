#pragma once

#include "screens/BasePopup.h"

// Asks the player to rate the game in the store.
class GUIRating : public BasePopup {
public:
    using BasePopup::Show;
    void Show() override;
    void RemindLaterPressed();
    void Back() override { RemindLaterPressed(); }
    void Rate();
};
