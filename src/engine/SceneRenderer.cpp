/*
 * Turns a scene into box and text draws for a Renderer. Draw sorts the live drawables into world
 * and overlay lists, draws the world through the main camera and then the overlays on top.
 * Canvases are walked from their root node by DrawUiNode, which hands opacity and the held-button
 * look down to children. Positions arrive with y up and angles counter-clockwise; DrawBox and
 * DrawLabel flip both for the renderer. Draw sets m_Camera before any canvas is drawn, because
 * world-space canvases read it.
 */
#include "engine/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ParticleEmitter.h"
#include "engine/RectTransform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/SpriteLibrary.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/TextRenderer.h"

namespace engine {

namespace {

TextAlign ToAlign(TextAnchor a) {
    switch (a) {
        case TextAnchor::Left:
            return TextAlign::Left;
        case TextAnchor::Right:
            return TextAlign::Right;
        default:
            return TextAlign::Center;
    }
}

// A box given by its centre in screen pixels (origin bottom-left) and counter-clockwise angle.
void DrawBox(Renderer& r, const Sprite* sprite, Vec2 center, Vec2 size, float angleCcw, Color color,
             float fill, bool passing = false) {
    if (size.x <= 0 || size.y <= 0 || color.a <= 0) return;
    SpriteDraw d;
    d.sprite = sprite;
    d.w = size.x;
    d.h = size.y;
    d.x = center.x - size.x * 0.5f;
    // From the centre with y up to the top edge with y down: on a screen 800 high, a box 100 high
    // centred at 600 gets 800 - 600 - 50 = 150.
    d.y = static_cast<float>(Screen::Height()) - center.y - size.y * 0.5f;
    d.angle = -angleCcw;
    d.color = color;
    d.fillAmount = fill;
    d.passing = passing;
    r.Draw(d);
}

// `axis` is the placement's scale on each axis: the font follows the height, the width the rest.
void DrawLabel(Renderer& r, const std::string& text, float pixelSize, bool bold, Vec2 anchor,
               TextAnchor align, float angleCcw, Color color, Vec2 axis = {1, 1}) {
    if (text.empty() || pixelSize < 1 || color.a <= 0) return;
    TextDraw d;
    d.text = text;
    d.pixelSize = pixelSize;
    d.bold = bold;
    d.x = anchor.x;
    d.y = static_cast<float>(Screen::Height()) - anchor.y;
    d.align = ToAlign(align);
    d.anchorY = 0.5f;
    d.color = color;
    d.angle = -angleCcw;
    // pixelSize already holds the height scale, so just the ratio is left: axis (3, 2) gives 1.5.
    // A zero height scale would divide by zero and keeps the default.
    if (axis.y != 0) d.widthScale = std::fabs(axis.x / axis.y);
    r.DrawText(d);
}

// Particles live in world space: their own positions, not the emitter's node placement.
void DrawParticles(Renderer& r, const Camera& cam, const ParticleEmitter& e) {
    const float ppu = cam.PixelsPerUnit();
    for (const Particle& p : e.Particles()) {
        if (!p.alive) continue;
        // The share of life left, 1 at birth and 0 at the end: age 1.5 of life 2 gives 0.25, which
        // halves the alpha when fading and quarters the width when shrinking. A particle with no
        // lifetime counts as spent.
        const float left = p.life > 0 ? std::clamp(1 - p.age / p.life, 0.f, 1.f) : 0.f;
        Color color = p.color;
        // Fading over the second half only: a fresh burst stays bright.
        if (e.fadeOut) color.a *= std::min(1.f, 2 * left);
        // `size` is the width; a sprite keeps its own proportions (a splinter is long and thin).
        const float w = (e.shrink ? p.size * left : p.size) * ppu;
        float h = w;
        if (p.sprite && p.sprite->NaturalSize().x > 0)
            h = w * p.sprite->NaturalSize().y / p.sprite->NaturalSize().x;
        // The final argument marks the draw as passing, which keeps the sprite cache from making a
        // raster of exactly this size.
        DrawBox(r, p.sprite, cam.WorldToScreenPoint(p.position), {w, h}, p.rotation, color, 1,
                true);
    }
}

}  // namespace

void SceneRenderer::Draw(Scene* scene, Renderer& r) {
    const Camera* cam = scene ? scene->MainCamera() : nullptr;
    m_Camera = cam;
    // Begin and End run even without a scene or camera, so such a frame still starts from black.
    r.Begin(cam ? cam->backgroundColor : Color::Black());
    m_World.clear();
    m_Overlays.clear();
    if (scene)
        for (Drawable* d : scene->Drawables()) {
            if (!d->enabled || !d->GetNode().ActiveInHierarchy()) continue;
            auto* canvas = dynamic_cast<Canvas*>(d);
            if (canvas && canvas->renderMode == RenderMode::ScreenSpaceOverlay)
                m_Overlays.push_back(canvas);
            else
                m_World.push_back(d);
        }
    // Creation order settles ties; std::sort is not stable, so equal orders could otherwise change
    // places between frames.
    auto byOrder = [](const Drawable* a, const Drawable* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->CreationIndex() < b->CreationIndex();
    };
    std::sort(m_World.begin(), m_World.end(), byOrder);
    std::sort(m_Overlays.begin(), m_Overlays.end(), byOrder);

    // Nothing under an opaque full-screen canvas needs drawing (the loading screen hides all).
    size_t firstOverlay = 0;
    // Searches from the topmost canvas down: if canvases 1 and 2 of four both cover the screen,
    // drawing starts at 2.
    for (size_t i = m_Overlays.size(); i-- > 0;)
        if (m_Overlays[i]->coversScreen) {
            firstOverlay = i;
            m_World.clear();
            break;
        }
    // Without a camera the world list is skipped, but overlays are still drawn since they need
    // none.
    if (cam) {
        const float ppu = cam->PixelsPerUnit();
        for (Drawable* d : m_World) {
            const Node& n = d->GetNode();
            if (auto* s = dynamic_cast<SpriteRenderer*>(d)) {
                if (!s->sprite && !s->drawWhenNoSprite) continue;
                const Vec3 scale = n.LossyScale();
                Vec3 at = n.Position();
                // DrawBox wants the centre, so step from the pivot to it, turned with the node. A
                // sprite 2 high with pivot (0.5, 0) has its centre 1 above the node; rotated by 90
                // degrees, that becomes 1 to the left.
                if (s->pivot.x != 0.5f || s->pivot.y != 0.5f) {
                    const float rad = n.Rotation() * 3.14159265f / 180.f;
                    const float ox = (0.5f - s->pivot.x) * s->size.x * scale.x;
                    const float oy = (0.5f - s->pivot.y) * s->size.y * scale.y;
                    at.x += ox * std::cos(rad) - oy * std::sin(rad);
                    at.y += ox * std::sin(rad) + oy * std::cos(rad);
                }
                DrawBox(r, s->sprite, cam->WorldToScreenPoint(at),
                        {s->size.x * scale.x * ppu, s->size.y * scale.y * ppu}, n.Rotation(),
                        s->color, 1);
            } else if (auto* t = dynamic_cast<TextRenderer*>(d)) {
                const Vec3 scale = n.LossyScale();
                DrawLabel(r, t->text, t->fontSize * scale.y * ppu, t->bold,
                          cam->WorldToScreenPoint(n.Position()), t->alignment, n.Rotation(),
                          t->color, scale.xy());
            } else if (auto* c = dynamic_cast<Canvas*>(d)) {
                DrawCanvas(r, *c);
            } else if (auto* e = dynamic_cast<ParticleEmitter*>(d)) {
                DrawParticles(r, *cam, *e);
            }
        }
    }
    for (size_t i = firstOverlay; i < m_Overlays.size(); ++i)
        DrawCanvas(r, *m_Overlays[i]);
    r.End();
    // The SDL renderer asks for frames while a sprite's size is settling; without this a scene at
    // rest could stop before the sharp raster is made.
    if (r.WantsFrames() && scene) scene->RequestFrames();
}

void SceneRenderer::DrawCanvas(Renderer& r, const Canvas& canvas) {
    DrawUiNode(r, canvas, canvas.GetNode(), 1, Pressed{});
}

void SceneRenderer::DrawUiNode(Renderer& r, const Canvas& canvas, const Node& node, float alpha,
                               Pressed pressed) {
    // The node's own flag is enough: Draw has checked the canvas's ancestors, and the walk never
    // goes below an inactive node.
    if (!node.ActiveSelf()) return;
    // Opacity multiplies down the tree, so a group at 0.5 inside another at 0.5 draws at 0.25. At
    // zero the whole subtree is skipped.
    if (auto* g = node.GetComponent<CanvasGroup>()) alpha *= g->alpha;
    if (alpha <= 0) return;
    const auto* rect = node.GetComponent<RectTransform>();
    // The outermost held button wins: once pressed is on, a held button nested inside neither
    // moves the pivot nor shrinks things again. Pressed is passed by value, so siblings are
    // unaffected.
    if (const auto* button = node.GetComponent<Button>();
        button && button->held && rect && !pressed.on) {
        const Vec2 lo = rect->LocalMin(), hi = rect->LocalMax();
        pressed = {true, rect->ToCanvasOutput().Apply((lo + hi) * 0.5f)};
    }
    const float press = pressed.on ? Button::HELD_SCALE : 1.f;
    auto shade = [&pressed](Color c) {
        if (!pressed.on) return c;
        return Color{c.r * Button::HELD_SHADE, c.g * Button::HELD_SHADE, c.b * Button::HELD_SHADE,
                     c.a};
    };
    const auto* image = node.GetComponent<Image>();
    const auto* text = node.GetComponent<Text>();
    if (rect && ((image && image->enabled) || (text && text->enabled))) {
        Affine2D m = rect->ToCanvasOutput();
        const bool world = canvas.renderMode == RenderMode::WorldSpace;
        const Camera* cam = m_Camera;
        if (world && !cam) return;
        // Overlay rects are already in screen pixels; world-space ones are in world units and need
        // the camera's scale.
        const float toPixels = world ? cam->PixelsPerUnit() : 1.f;
        const Vec2 lo = rect->LocalMin(), hi = rect->LocalMax();
        Vec2 center = m.Apply((lo + hi) * 0.5f);
        // Shrinks the distance to the button's middle by the same factor as the size, so the parts
        // stay together: at a scale of 0.9, a child 100 away is drawn 90 away. This comes before
        // the camera conversion because the pivot is in canvas output space.
        if (pressed.on) center = pressed.pivot + (center - pressed.pivot) * press;
        if (world) center = cam->WorldToScreenPoint(Vec3(center));
        const Vec2 axis = m.AxisScale() * press;
        const float angle = m.Angle();
        if (image && image->enabled) {
            const Vec2 size{(hi.x - lo.x) * axis.x * toPixels, (hi.y - lo.y) * axis.y * toPixels};
            Color c = shade(image->color);
            c.a *= alpha;
            DrawBox(r, image->sprite, center, size, angle, c,
                    image->filled ? std::clamp(image->fillAmount, 0.f, 1.f) : 1.f);
        }
        if (text && text->enabled) {
            Vec2 anchor = center;
            const float halfWidth = (hi.x - lo.x) * 0.5f * axis.x * toPixels;
            if (text->alignment == TextAnchor::Left) anchor.x -= halfWidth;
            if (text->alignment == TextAnchor::Right) anchor.x += halfWidth;
            Color c = shade(text->color);
            c.a *= alpha;
            DrawLabel(r, text->text, text->fontSize * axis.y * toPixels, text->bold, anchor,
                      text->alignment, angle, c, axis);
        }
    }
    // Children come after their parent's image and text and so lie over them, later siblings over
    // earlier ones.
    for (const auto& child : node.Children())
        DrawUiNode(r, canvas, *child, alpha, pressed);
}

}  // namespace engine
