#pragma once

#include "screens/BasePopup.h"

class SoundManager;

// Asks the player to rate the game in the store.
class GUIRating : public BasePopup {
public:
    // Set in the scene.
    SoundManager* m_Sound = nullptr;
    using BasePopup::Show;
    void Show() override;
    void RemindLaterPressed();
    void Back() override { RemindLaterPressed(); }
    void Rate();
};
