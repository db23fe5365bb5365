#pragma once

#include <vector>

#include "engine/Ease.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class Image;
class Node;
class RectTransform;
}  // namespace engine

// The quit confirmation: the panel slides in, its buttons bounce up one after the other. The back
// key (Escape on a desktop) opens it and closes it again.
class GUIQuit : public BaseBehaviour {
public:
    enum class State : int32_t { SHOWING = 0, HIDING = 1 };

    // Set in the scene.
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
    State m_State = State::HIDING;
    // What the last Show or Hide asked for, while its animation still runs.
    bool m_Open = false;
};

const char* ToString(GUIQuit::State state);
