/*
 * Builds the continue offer as one tree under a world canvas and ties it to a GUIContinue
 * component on the canvas node. The shade hangs straight from the canvas, and the panel, ribbon,
 * texts and buttons hang from Contents, so moving or scaling that node carries them together and
 * leaves the dimming alone. The component is added last because it takes pointers to the canvas,
 * shade and texts made before it.
 */
#include "scene/ContinueScreen.h"

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "foundation/SceneNames.h"
#include "scene/DrawOrder.h"
#include "scene/GameAssets.h"
#include "scene/Palette.h"
#include "scene/SceneKit.h"
#include "screens/GUIContinue.h"

using namespace engine;
using namespace SceneKit;

GUIContinue& BuildContinueScreen(const GameAssets& assets, Node& root, Camera& camera) {
    Canvas& canvas = AddWorldCanvas(root, "ContinueCanvas", DrawOrder::CONTINUE, camera);
    Node& n = canvas.GetNode();

    // The board and the header take no touch during the offer.
    Image& shadow = AddShade(assets, n, "Shadow", Color::Black(0.65f));

    // Children are placed from the panel's middle: its top edge is at 410, so the ribbon, centred
    // at 400 and 150 high, spans 325 to 475 and overhangs the rim.
    Node& contents = AddRect(n, "Contents", {0, 10}, {560, 820}).GetNode();
    AddImage(assets, contents, "Panel", "gameover_panel", {0, 0}, {560, 820});
    Node& ribbon =
        AddImage(assets, contents, "Ribbon", "gameover_ribbon", {0, 400}, {580, 150}).GetNode();
    AddShadowedText(ribbon, "Title", {0, 13}, {440, 100}, 56, Palette::CREAM,
                    Palette::RIBBON_SHADOW, "CONTINUE?");

    Text& score =
        AddText(contents, "Score", {0, 272}, {440, 56}, 40, Palette::DIM_CREAM, "Score 0");
    AddImage(assets, contents, "TimeInset", "gameover_inset", {0, 130}, {240, 200});
    Text& time = AddText(contents, "TimeCount", {0, 130}, {220, 190}, 150, Palette::GOLD, "8");
    // Small enough to keep off the panel's rim.
    AddText(contents, "Hint", {0, -5}, {480, 44}, 26, Palette::DIM_CREAM,
            "Watch a video for three pieces");

    auto& watchButton =
        AddGreenButton(assets, contents, NodeNames::WATCH_VIDEO_BUTTON, {0, -140}, {420, 150});
    Node& watch = watchButton.GetNode();
    AddShadowedText(watch, "Label", {0, 8}, {360, 90}, 52, Palette::CREAM, Palette::BUTTON_SHADOW,
                    "WATCH");

    auto& noThanksButton =
        AddPlateButton(assets, contents, NodeNames::NO_THANKS_BUTTON, {0, -290}, "No thanks");

    auto& screen = n.AddComponent<GUIContinue>();
    screen.m_Canvas = &canvas;
    screen.m_ShadowImage = &shadow;
    screen.m_ScoreText = &score;
    screen.m_TimeCountText = &time;
    // The capture binds to the component itself, not to a local of this function, so the handlers
    // stay valid after the return for as long as the component lives.
    watchButton.onClick = [&screen] { screen.WatchVideo(); };
    noThanksButton.onClick = [&screen] { screen.NoThanks(); };
    return screen;
}
