#pragma once

#include <vector>

#include "engine/Ease.h"
#include "foundation/BaseBehaviour.h"

class BasePopup;
namespace engine {
class Image;
class Node;
class RectTransform;
}  // namespace engine

// The quit confirmation: the panel slides in, its buttons bounce up one after the other. The back
// key (Escape on a desktop) opens it and closes it again; over an open popup it closes that popup
// instead, so that one panel stands at a time. While it is up the game under it stands still.
class GUIQuit : public BaseBehaviour {
public:
    enum class State : int32_t { SHOWING = 0, HIDING = 1 };

    GUIQuit() { runsWhilePaused = true; }

    // Set in the scene. The popups the back key closes before it opens the panel.
    std::vector<BasePopup*> m_Popups;
    engine::RectTransform* m_ContainerRectTrans = nullptr;
    engine::Image* m_ShadowImage = nullptr;
    std::vector<engine::Node*> m_ButtonTransArray;
    engine::Ease m_OutBackEase = engine::Ease::OutBack;
    engine::Ease m_InBackEase = engine::Ease::InBack;

    void Update() override;
    void Show();
    void Hide();
    void Resume();
    void Quit();

    // SHOWING once the showing animation has ended, HIDING once the hiding one has.
    State state() const { return m_State; }
    bool IsVisible() const;

private:
    void PauseGame(bool paused);

    State m_State = State::HIDING;
    // What the last Show or Hide asked for, while its animation still runs.
    bool m_Open = false;
};

const char* ToString(GUIQuit::State state);
