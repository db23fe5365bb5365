/*
 * Builds the nodes a scene is made of, each call adding one child to the given parent and setting
 * up its components. The UI builders stack: AddImage, AddText and the buttons start from AddRect,
 * AddShade from AddStretched. What comes back is the component, and callers reach its node through
 * GetNode() to hang more on it. Nothing is kept here between calls.
 */
#include "scene/SceneKit.h"

#include <string>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "scene/FitToCamera.h"
#include "scene/GameAssets.h"
#include "scene/Palette.h"

using namespace engine;

namespace SceneKit {

SpriteRenderer& AddSprite(const GameAssets& assets, Node& parent, std::string_view name,
                          const char* sprite, Vec2 size, int order, Vec3 position) {
    Node& n = parent.AddChild(std::string(name));
    n.localPosition = position;
    auto& r = n.AddComponent<SpriteRenderer>();
    // A null name skips the lookup and leaves the sprite null, for the game to set later.
    r.sprite = sprite ? assets.Sprite(sprite) : nullptr;
    r.size = size;
    r.sortingOrder = order;
    return r;
}

RectTransform& AddRect(Node& parent, std::string_view name, Vec2 position, Vec2 size, Vec2 anchor,
                       Vec2 pivot) {
    Node& n = parent.AddChild(std::string(name));
    auto& rt = n.AddComponent<RectTransform>();
    // With both anchors on one point the rectangle doesn't stretch with its parent, so sizeDelta
    // is its plain size; with anchors apart it would be added to the span between them.
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    rt.pivot = pivot;
    return rt;
}

Image& AddImage(const GameAssets& assets, Node& parent, std::string_view name, const char* sprite,
                Vec2 position, Vec2 size) {
    auto& image = AddRect(parent, name, position, size).GetNode().AddComponent<Image>();
    image.sprite = sprite ? assets.Sprite(sprite) : nullptr;
    // Pictures laid over a button would otherwise take the touches meant for it.
    image.raycastTarget = false;
    return image;
}

Text& AddText(Node& parent, std::string_view name, Vec2 position, Vec2 size, float fontSize,
              Color color, const char* value) {
    auto& text = AddRect(parent, name, position, size).GetNode().AddComponent<Text>();
    text.fontSize = fontSize;
    text.color = color;
    text.text = value;
    return text;
}

Node& AddStretched(Node& parent, std::string_view name) {
    Node& n = parent.AddChild(std::string(name));
    n.AddComponent<RectTransform>().Stretch();
    return n;
}

Image& AddShade(const GameAssets& assets, Node& parent, std::string_view name, Color color) {
    auto& image = AddStretched(parent, name).AddComponent<Image>();
    image.sprite = assets.Sprite("white");
    image.color = color;
    image.raycastTarget = true;
    return image;
}

void AddShadowedText(Node& parent, std::string_view name, Vec2 position, Vec2 size, float fontSize,
                     Color color, Color shadow, const char* value) {
    Node& n = AddRect(parent, name, position, size).GetNode();
    // The drop grows with the lettering: at font size 40 the copy sits 2.8 lower. Neither text has
    // a sorting order, so the shadow is added first to lie under the face.
    AddText(n, "Shadow", {0, -fontSize * 0.07f}, size, fontSize, shadow, value);
    AddText(n, "Face", {0, 0}, size, fontSize, color, value);
}

Button& AddGreenButton(const GameAssets& assets, Node& parent, std::string_view name, Vec2 position,
                       Vec2 size) {
    Node& n = AddRect(parent, name, position, size).GetNode();
    // The picture shares the button's node and, unlike in AddImage, its raycastTarget isn't
    // cleared, as this is the area to press.
    n.AddComponent<Image>().sprite = assets.Sprite("button_replay");
    return n.AddComponent<Button>();
}

Button& AddPlateButton(const GameAssets& assets, Node& parent, std::string_view name, Vec2 position,
                       const char* label) {
    Node& n = AddRect(parent, name, position, {320, 80}).GetNode();
    auto& plate = n.AddComponent<Image>();
    plate.sprite = assets.Sprite("white");
    plate.color = Palette::TEXT_SHADOW;
    auto& button = n.AddComponent<Button>();
    // On the 320 by 80 plate this leaves 10 at each side, and, raised by 2, 3 above and 7 below.
    AddText(n, "Label", {0, 2}, {300, 70}, 36, Palette::DIM_CREAM, label);
    return button;
}

Canvas& AddScreenCanvas(Node& parent, std::string_view name, int order) {
    Node& n = parent.AddChild(std::string(name));
    auto& canvas = n.AddComponent<Canvas>();
    canvas.renderMode = RenderMode::ScreenSpaceOverlay;
    canvas.sortingOrder = order;
    n.AddComponent<RectTransform>();
    return canvas;
}

Canvas& AddWorldCanvas(Node& parent, std::string_view name, int order, Camera& camera) {
    Node& n = parent.AddChild(std::string(name));
    auto& canvas = n.AddComponent<Canvas>();
    canvas.renderMode = RenderMode::WorldSpace;
    canvas.sortingOrder = order;
    // Starts hidden, so a screen that must show at once has to enable it, as BuildTutorial does.
    canvas.enabled = false;
    n.AddComponent<RectTransform>().sizeDelta = {720, 1280};
    // The camera is held by pointer and must outlive the canvas's use of it.
    n.AddComponent<FitToCamera>().m_Camera = &camera;
    return canvas;
}

}  // namespace SceneKit
