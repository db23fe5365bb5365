#include "scene/TutorialScreen.h"

#include <string>

#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "game/TutorialController.h"
#include "scene/DrawOrder.h"
#include "scene/GameAssets.h"
#include "scene/Palette.h"
#include "scene/SceneKit.h"

using namespace engine;
using namespace SceneKit;

namespace {

constexpr Color kShade = Color::Black(0.7f);
// Far enough past the window to cover any screen.
constexpr float kFar = 6000;

// A strip fixed to the window: a side of the dark layer reaching far past the screen, or a thin
// gold rim along an edge.
void AddStrip(Node& window, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size,
              Color color) {
    Node& n = window.AddChild(name);
    auto& rect = n.AddComponent<RectTransform>();
    rect.SetAnchors(anchorMin, anchorMax);
    rect.pivot = pivot;
    rect.sizeDelta = size;
    // A plain box, not a picture: boxes sharing an edge meet on exact pixels, with no soft
    // border to show a seam.
    auto& image = n.AddComponent<Image>();
    image.color = color;
    image.raycastTarget = false;
}

// The window's rounded corners: one picture, turned for each.
void AddCorner(const GameAssets& assets, Node& window, const char* name, Vec2 corner, float angle) {
    Node& n = window.AddChild(name);
    auto& rect = n.AddComponent<RectTransform>();
    rect.SetAnchors(corner, corner);
    rect.pivot = {0.5f, 0.5f};
    rect.sizeDelta = {22, 22};
    // Inside the window, its square's corner on the window's.
    rect.anchoredPosition = {corner.x < 0.5f ? 11.f : -11.f, corner.y < 0.5f ? 11.f : -11.f};
    n.localRotation = angle;
    auto& image = n.AddComponent<Image>();
    image.sprite = assets.Sprite("tutorial_corner");
    image.raycastTarget = false;
}

}  // namespace

TutorialController& BuildTutorial(const GameAssets& assets, Node& root, Camera& camera) {
    Canvas& canvas = AddWorldCanvas(root, "TutorialCanvas", DrawOrder::TUTORIAL, camera);
    canvas.enabled = true;
    Node& layout = canvas.GetNode();

    RectTransform& window = AddRect(layout, "Window", {0, 0}, {100, 100});
    Node& w = window.GetNode();
    AddStrip(w, "Above", {0, 1}, {1, 1}, {0.5f, 0}, {kFar * 2, kFar}, kShade);
    AddStrip(w, "Below", {0, 0}, {1, 0}, {0.5f, 1}, {kFar * 2, kFar}, kShade);
    AddStrip(w, "Left", {0, 0}, {0, 1}, {1, 0.5f}, {kFar, 0}, kShade);
    AddStrip(w, "Right", {1, 0}, {1, 1}, {0, 0.5f}, {kFar, 0}, kShade);
    constexpr float kRim = 4, kClear = -36;
    constexpr Color kGold{Palette::GOLD.r, Palette::GOLD.g, Palette::GOLD.b, 0.85f};
    AddStrip(w, "RimAbove", {0, 1}, {1, 1}, {0.5f, 0}, {kClear, kRim}, kGold);
    AddStrip(w, "RimBelow", {0, 0}, {1, 0}, {0.5f, 1}, {kClear, kRim}, kGold);
    AddStrip(w, "RimLeft", {0, 0}, {0, 1}, {1, 0.5f}, {kRim, kClear}, kGold);
    AddStrip(w, "RimRight", {1, 0}, {1, 1}, {0, 0.5f}, {kRim, kClear}, kGold);
    AddCorner(assets, w, "TopLeft", {0, 1}, 0);
    AddCorner(assets, w, "TopRight", {1, 1}, -90);
    AddCorner(assets, w, "BottomRight", {1, 0}, 180);
    AddCorner(assets, w, "BottomLeft", {0, 0}, 90);

    // The caption sits just over the board, on the dark layer; placed when a board shows.
    Text& caption = AddText(layout, "Caption", {0, 0}, {700, 60}, 32, Palette::CREAM);

    // The fingertip is where the hand points.
    RectTransform& hand =
        AddRect(layout, "Hand", {0, 0}, {120, 140}, MIDDLE, {30.f / 120, 1 - 8.f / 140});
    hand.GetNode().AddComponent<Image>().sprite = assets.Sprite("tutorial_hand");
    hand.GetNode().GetComponent<Image>()->raycastTarget = false;

    auto& tutorial = layout.AddComponent<TutorialController>();
    tutorial.m_TutorialLayout = &layout;
    tutorial.m_HighlightRectTrans = &window;
    tutorial.m_HandRectTrans = &hand;
    tutorial.m_CaptionText = &caption;
    tutorial.m_CaptionWorldY = 6.7f;
    tutorial.m_LoadTextResource = [&assets](std::string_view name) {
        return assets.TextResource(name);
    };
    return tutorial;
}
