#pragma once

#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

// Fits a screen canvas to the device: the scaler's match by aspect ratio, and the "SafeArea"
// panel inside the device's safe area. Refits whenever the window changes size.
class CanvasResize : public BaseBehaviour {
public:
    void Awake() override;
    void LateUpdate() override;
    void Fit();

    float aspectRatio() const { return m_aspectRatio; }

private:
    engine::Canvas* m_canvas = nullptr;
    engine::RectTransform* m_rectTransform = nullptr;
    engine::RectTransform* m_safeAreaTransform = nullptr;
    float m_aspectRatio = 0;
    engine::Vec2Int m_FittedSize{-1, -1};
    engine::Rect m_FittedSafeArea;
};
