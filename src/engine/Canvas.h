#pragma once

#include "engine/Drawable.h"
#include "engine/Math.h"

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

// The root of a UI tree. A screen canvas covers the screen and is scaled from a reference
// resolution, matching its width (0) or height (1) or a blend; a world-space canvas is placed in
// the world by its node, one canvas unit being one unit of its node's scale.
class Canvas : public Drawable {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // The scaler.
    Vec2 referenceResolution{720, 1280};
    float matchWidthOrHeight = 0;
    // An opaque screen canvas that hides the whole screen: nothing under it is drawn.
    bool coversScreen = false;

    void OnJoinScene(Scene& scene) override;
    void OnLeaveScene(Scene& scene) override;

    // Pixels per canvas unit of a screen canvas.
    float ScaleFactor() const;
    // Size of the canvas rectangle in canvas units (the screen for a screen canvas).
    Vec2 CanvasSize() const;
    RectTransform* Rect() const;
    // Canvas units about the canvas's pivot to output space.
    Affine2D RootToOutput() const;
};

}  // namespace engine
