#pragma once

#include <functional>

#include "foundation/BaseBehaviour.h"

namespace engine {
class Canvas;
class CanvasGroup;
class Image;
class RectTransform;
}  // namespace engine

// How every popup appears and goes: a dimming shadow and the content panel fade together.
class BasePopup : public BaseBehaviour {
public:
    static constexpr float ANIMATION_DURATION = 0.2f;

    // May be set in the scene; Configure finds what is missing.
    engine::Canvas* m_Canvas = nullptr;
    engine::RectTransform* m_ContainerRectTrans = nullptr;
    engine::CanvasGroup* m_ContainerCanvasGroup = nullptr;
    engine::Image* m_ShadowImage = nullptr;

    virtual void Configure();
    virtual void Show();
    virtual void Show(std::function<void()> onCompleted);
    virtual void OnShown() {}
    virtual void Hide();
    virtual void Hide(std::function<void()> onCompleted);
    virtual void OnHided();

    // What the back key does while the popup is open: what its own close button does.
    virtual void Back() { Hide(); }

    bool HasConfigured() const { return m_HasConfigured; }
    bool IsVisible() const;
    // Shown and not yet asked to hide.
    bool IsOpen() const { return m_Open && IsVisible(); }

protected:
    // Whether the parts that showing and hiding move are there; logged for `call` when not.
    bool HasParts(const char* call) const;

    float m_ScreenWidth = 0;
    bool m_HasConfigured = false;
    bool m_Open = false;
};
