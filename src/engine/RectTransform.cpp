/*
 * Resolves anchored rectangles into sizes, transforms and hit tests by recursing up the parents
 * until a node with a Canvas supplies the root size and map. Nothing is cached, so a changed
 * anchor shows in the next call. Screen queries use the same map and add the camera's for a
 * world-space canvas.
 */
#include "engine/RectTransform.h"

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

// Looks one level up only: a parent node without a rectangle ends the chain, and this one is laid
// out as if it had no parent.
RectTransform* RectTransform::ParentRect() const {
    Node* parent = GetNode().Parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::OwningCanvas() const {
    for (Node* n = NodePtr(); n; n = n->Parent())
        if (auto* c = n->GetComponent<Canvas>()) return c;
    return nullptr;
}

Vec2 RectTransform::Size() const {
    if (auto* canvas = GetNode().GetComponent<Canvas>()) return canvas->CanvasSize();
    const RectTransform* parent = ParentRect();
    const Vec2 ps = parent ? parent->Size() : Vec2{};
    // With a parent 400 wide, anchors at 0.25 and 0.75 and a sizeDelta of -20, the width is 400 *
    // 0.5 - 20 = 180.
    return {ps.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            ps.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Affine2D RectTransform::ToCanvasOutput() const {
    if (auto* canvas = GetNode().GetComponent<Canvas>()) return canvas->RootToOutput();
    const RectTransform* parent = ParentRect();
    if (!parent) return {};
    const Vec2 ps = parent->Size();
    // The parent's origin is its pivot, so anchors are measured from its lower-left corner: 200
    // wide with a centred pivot, that corner is at -100 and an anchor of 0.75 lands at 50.
    const Vec2 pmin = parent->LocalMin();
    const Vec2 amin{pmin.x + anchorMin.x * ps.x, pmin.y + anchorMin.y * ps.y};
    const Vec2 amax{pmin.x + anchorMax.x * ps.x, pmin.y + anchorMax.y * ps.y};
    const Vec2 pivotPos{amin.x + (amax.x - amin.x) * pivot.x + anchoredPosition.x,
                        amin.y + (amax.y - amin.y) * pivot.y + anchoredPosition.y};
    const Node& n = GetNode();
    return parent->ToCanvasOutput() * Affine2D::Translate(pivotPos) *
           Affine2D::Rotate(n.localRotation) * Affine2D::Scale({n.localScale.x, n.localScale.y});
}

namespace {
const Camera* SceneCamera(const Node& node) {
    const Scene* scene = node.GetScene();
    return scene ? scene->MainCamera() : nullptr;
}
}  // namespace

Vec2 RectTransform::ScreenCenter() const {
    const Vec2 mid = (LocalMin() + LocalMax()) * 0.5f;
    const Vec2 out = ToCanvasOutput().Apply(mid);
    const Canvas* canvas = OwningCanvas();
    const Camera* cam = SceneCamera(GetNode());
    if (canvas && canvas->renderMode == RenderMode::WorldSpace && cam)
        return cam->WorldToScreenPoint(Vec3(out));
    return out;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    Affine2D m = ToCanvasOutput();
    const Canvas* canvas = OwningCanvas();
    const Camera* camera = SceneCamera(GetNode());
    if (canvas && canvas->renderMode == RenderMode::WorldSpace && camera) {
        // Fold the camera's world-to-screen map in.
        const Camera& cam = *camera;
        const Vec2 origin = cam.WorldToScreenPoint({0, 0, 0});
        const float ppu = cam.PixelsPerUnit();
        m = Affine2D{ppu, 0, 0, ppu, origin.x, origin.y} * m;
    }
    // Invert the map.
    const float det = m.a * m.d - m.b * m.c;
    // A scale of zero on either axis flattens the rectangle, which leaves no inverse and nothing
    // to hit.
    if (det == 0) return false;
    const float x = screen.x - m.tx, y = screen.y - m.ty;
    // With a = d = 50, b = c = 0 and tx = 300, a screen x of 400 gives (50 * 100) / 2500 = 2 in
    // local units.
    const Vec2 local{(m.d * x - m.c * y) / det, (-m.b * x + m.a * y) / det};
    const Vec2 lo = LocalMin(), hi = LocalMax();
    return local.x >= lo.x && local.x <= hi.x && local.y >= lo.y && local.y <= hi.y;
}

}  // namespace engine
