/*
 * Works out how a canvas maps to its output. A world-space canvas follows its node's transform at
 * scale 1, while the other modes fit the reference resolution to the screen, and both the canvas
 * size and the root transform derive from that one scale factor.
 */
#include "engine/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Screen.h"

namespace engine {

void Canvas::OnJoinScene(Scene& scene) {
    Drawable::OnJoinScene(scene);
    scene.m_Canvases.push_back(this);
}

void Canvas::OnLeaveScene(Scene& scene) {
    std::erase(scene.m_Canvases, this);
    Drawable::OnLeaveScene(scene);
}

float Canvas::ScaleFactor() const {
    if (renderMode == RenderMode::WorldSpace) return 1;
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    // Zero or negative sizes would break the division or the logarithm below.
    if (w <= 0 || h <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // Blend in log space so that a match of 0.5 treats width and height alike.
    const float logW = std::log2(w / referenceResolution.x);
    const float logH = std::log2(h / referenceResolution.y);
    // With width at 2 times the reference and height at half, the logs are 1 and -1; a match of
    // 0.5 gives 0, so the scale is 1.
    return std::exp2(Lerp(logW, logH, matchWidthOrHeight));
}

Vec2 Canvas::CanvasSize() const {
    if (renderMode == RenderMode::WorldSpace) {
        const RectTransform* rt = Rect();
        return rt ? rt->sizeDelta : referenceResolution;
    }
    const float s = ScaleFactor();
    return {Screen::Width() / s, Screen::Height() / s};
}

RectTransform* Canvas::Rect() const {
    return GetNode().GetComponent<RectTransform>();
}

Affine2D Canvas::RootToOutput() const {
    if (renderMode == RenderMode::WorldSpace) {
        const Node& n = GetNode();
        const Vec3 p = n.Position();
        const Vec3 s = n.LossyScale();
        // Scale applies first, then rotation, then translation, so the node's position is not
        // itself scaled or turned.
        return Affine2D::Translate(p.xy()) * Affine2D::Rotate(n.Rotation()) *
               Affine2D::Scale({s.x, s.y});
    }
    const float s = ScaleFactor();
    return Affine2D::Translate({Screen::Width() * 0.5f, Screen::Height() * 0.5f}) *
           Affine2D::Scale({s, s});
}

}  // namespace engine
