#pragma once

#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class Camera;
}
class GameManager;

enum class FingerTouchState : int32_t { PRESSED = 0, HOLD = 1, RELEASED = 2 };

// Follows one finger and turns it into presses, moves and lifts on the tray and the in-play
// controls, by a hit test in the world.
class PlayerInput : public BaseBehaviour {
public:
    // Under a panel that pauses the game, a finger taken away still lets go of its piece.
    PlayerInput() { runsWhilePaused = true; }
    engine::Camera* m_MainCamera = nullptr;  // set in the scene
    GameManager* m_Game = nullptr;

    void Configure();
    void EnableTouch(bool enable) { m_CanTouch = enable; }
    void EnableEventSystem(bool enable);
    void Update() override;
    // `mouse`: the press is the mouse's, not a finger's.
    void HandlePressed(engine::Vec2 screen, bool mouse = false);
    void HandleMove(engine::Vec2 screen);
    void HandleRelease(engine::Vec2 screen);

    bool canTouch() const { return m_CanTouch; }
    bool hasSelected() const { return m_HasSelected; }
    int selectedIndex() const { return m_SelectedIndex; }
    FingerTouchState currentTouchState() const { return m_CurrentTouchState; }

private:
    engine::Vec3 ToWorld(engine::Vec2 screen) const;

    bool m_CanTouch = false;
    bool m_HasSelected = false;
    int m_SelectedIndex = -1;
    int m_CurrentFingerId = 0;
    FingerTouchState m_CurrentTouchState = FingerTouchState::RELEASED;
};
