#include "game/PlayerInput.h"

#include "engine/EventSystem.h"
#include "engine/Input.h"

void PlayerInput::Configure() {
    engine::Input::SetMultiTouchEnabled(false);
    m_CanTouch = true;
}

void PlayerInput::EnableEventSystem(bool enabled) { engine::EventSystem::SetEnabled(enabled); }
