#pragma once

#include <functional>

#include "foundation/BaseBehaviour.h"

namespace engine {
class Canvas;
class Image;
}  // namespace engine

// The loading screen and its bar, driven by start-up.
class GUILoading : public BaseBehaviour {
public:
    engine::Image* m_ProgressImage = nullptr;  // set in the scene
    engine::Canvas* m_Canvas = nullptr;

    void Awake() override;
    void Show();
    void Hide();
    void UpdateProgress(float progressPercentage, float duration,
                        std::function<void()> onComplete = {});
    float Progress() const;
    bool IsVisible() const;
};
