#pragma once

#include "foundation/BaseBehaviour.h"

// Touch input for play. Following a finger over the tray and the controls arrives with drag and
// drop; for now it keeps the switches that the game controller sets.
class PlayerInput : public BaseBehaviour {
public:
    void Configure();
    void EnableTouch(bool enabled) { m_CanTouch = enabled; }
    void EnableEventSystem(bool enabled);
    bool canTouch() const { return m_CanTouch; }

private:
    bool m_CanTouch = false;
};
