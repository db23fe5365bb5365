#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Canvas;

// A UI rectangle inside its parent's rectangle. The anchored position places the pivot relative to
// the anchors' reference point; the size is the anchors' span plus `sizeDelta`. Units are canvas
// units (reference pixels on a scaled screen canvas).
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    void SetAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fill the parent completely.
    void Stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        anchoredPosition = {};
        sizeDelta = {};
    }

    RectTransform* ParentRect() const;
    Canvas* OwningCanvas() const;
    // Size in canvas units.
    Vec2 Size() const;
    // Map from this rectangle's own space (origin at its pivot, canvas units) to the canvas's
    // output space: screen pixels (origin bottom-left) for a screen canvas, world units for a
    // world-space canvas.
    Affine2D ToCanvasOutput() const;
    // This rectangle's lower-left and upper-right corners in its own space.
    Vec2 LocalMin() const { return {-pivot.x * Size().x, -pivot.y * Size().y}; }
    Vec2 LocalMax() const { return {(1 - pivot.x) * Size().x, (1 - pivot.y) * Size().y}; }
    // Centre in screen pixels (origin bottom-left), whatever the canvas mode.
    Vec2 ScreenCenter() const;
    bool ContainsScreenPoint(Vec2 screen) const;
};

}  // namespace engine
