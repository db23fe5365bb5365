#include "scene/MenuScreens.h"

#include <string_view>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "foundation/SceneNames.h"
#include "scene/DrawOrder.h"
#include "scene/GameAssets.h"
#include "scene/Palette.h"
#include "scene/SceneKit.h"
#include "screens/CanvasResize.h"
#include "screens/GUIPausePopup.h"
#include "screens/GUIQuit.h"
#include "screens/GUIRating.h"

using namespace engine;
using namespace SceneKit;

namespace {

constexpr Vec2 kWideButton{400, 150};

// A hidden screen canvas fitted to the device.
Node& AddMenuCanvas(Node& root, std::string_view name, int order) {
    Canvas& canvas = AddScreenCanvas(root, name, order);
    canvas.enabled = false;
    Node& n = canvas.GetNode();
    n.AddComponent<CanvasResize>();
    return n;
}

// The panel's place: inside the device's safe area, over whatever the canvas has before it.
Node& AddSafeArea(Node& canvas) {
    return AddStretched(canvas, NodeNames::SAFE_AREA);
}

// A screen's shade over the whole screen, under its panel: it takes every touch.
Image& AddMenuShade(const GameAssets& assets, Node& canvas) {
    Image& shade = AddShade(assets, canvas, "Shadow", Color::Black(0));
    shade.enabled = false;
    return shade;
}

// The wooden panel with its ribbon and title, as the end screens have.
Node& AddPanel(const GameAssets& assets, Node& parent, std::string_view name, Vec2 size,
               const char* title) {
    Node& panel = AddRect(parent, name, {0, 0}, size).GetNode();
    AddImage(assets, panel, "Panel", "gameover_panel", {0, 0}, size);
    Node& ribbon =
        AddImage(assets, panel, "Ribbon", "gameover_ribbon", {0, size.y / 2 - 10}, {580, 150})
            .GetNode();
    AddShadowedText(ribbon, "Title", {0, 13}, {440, 100}, 60, Palette::CREAM,
                    Palette::RIBBON_SHADOW, title);
    return panel;
}

// A wide button: its face, an icon on the left when given, and its label, all `size` times as
// large as the popups' own.
Button& AddWideButton(const GameAssets& assets, Node& parent, std::string_view name,
                      const char* face, Vec2 position, const char* label, Color labelShadow,
                      const char* icon = nullptr, float size = 1) {
    Node& n = AddRect(parent, name, position, kWideButton * size).GetNode();
    n.AddComponent<Image>().sprite = assets.Sprite(face);
    auto& button = n.AddComponent<Button>();
    const float labelX = icon ? 40.f : 0.f;
    if (icon) AddImage(assets, n, "Icon", icon, Vec2{-118, 6} * size, Vec2{72, 72} * size);
    AddShadowedText(n, "Label", Vec2{labelX, 8} * size, Vec2{300, 90} * size, 50 * size,
                    Palette::CREAM, labelShadow, label);
    return button;
}

// A round wooden button with an icon and a caption under it.
Button& AddRoundButton(const GameAssets& assets, Node& parent, std::string_view name, Vec2 position,
                       const char* icon, const char* caption, Image** iconImage = nullptr) {
    constexpr float kSize = 116;
    Node& n = AddRect(parent, name, position, {kSize, kSize}).GetNode();
    n.AddComponent<Image>().sprite = assets.Sprite("booster_button");
    auto& button = n.AddComponent<Button>();
    Image& picture = AddImage(assets, n, "Icon", icon, {0, 4}, {kSize * 0.58f, kSize * 0.58f});
    if (iconImage) *iconImage = &picture;
    AddText(n, "Caption", {0, -kSize / 2 - 22}, {150, 36}, 26, Palette::DIM_CREAM, caption);
    return button;
}

// A popup's frame: its canvas and shade, and the contents that fade, on the wooden panel.
struct PopupFrame {
    Node& node;
    Image& shade;
    Node& contents;
    CanvasGroup& group;
};

PopupFrame AddPopupFrame(const GameAssets& assets, Node& root, std::string_view name, int order,
                         Vec2 size, const char* title) {
    Node& n = AddMenuCanvas(root, name, order);
    Image& shade = AddMenuShade(assets, n);
    Node& contents = AddRect(AddSafeArea(n), NodeNames::CONTENTS, {0, 0}, size).GetNode();
    auto& group = contents.AddComponent<CanvasGroup>();
    AddPanel(assets, contents, "PanelFrame", size, title);
    return {n, shade, contents, group};
}

// What the popup's base finds on its frame.
void Wire(BasePopup& popup, const PopupFrame& frame) {
    popup.m_Canvas = frame.node.GetComponent<Canvas>();
    popup.m_ShadowImage = &frame.shade;
    popup.m_ContainerRectTrans = frame.contents.GetComponent<RectTransform>();
    popup.m_ContainerCanvasGroup = &frame.group;
}

GUIPausePopup& BuildPausePopup(const GameAssets& assets, Node& root) {
    const PopupFrame frame =
        AddPopupFrame(assets, root, "PausePopup", DrawOrder::PAUSE_POPUP, {560, 720}, "PAUSED");
    Node& n = frame.node;
    Node& contents = frame.contents;

    auto& popup = n.AddComponent<GUIPausePopup>();
    constexpr float kRowY = 190;
    Image* soundIcon = nullptr;
    AddRoundButton(assets, contents, NodeNames::PAUSE_SOUND_BUTTON, {-183, kRowY}, "icon_sound_on",
                   "Sound", &soundIcon)
        .onClick = [&popup] { popup.SwitchSound(); };
    AddRoundButton(assets, contents, NodeNames::PAUSE_RATE_BUTTON, {-61, kRowY}, "icon_rate",
                   "Rate")
        .onClick = [&popup] { popup.OpenRating(); };
    AddRoundButton(assets, contents, NodeNames::PAUSE_LEADERBOARD_BUTTON, {61, kRowY},
                   "icon_leaderboard", "Scores")
        .onClick = [&popup] { popup.OpenLeaderboard(); };
    AddRoundButton(assets, contents, NodeNames::PAUSE_POLICY_BUTTON, {183, kRowY}, "icon_policy",
                   "Privacy")
        .onClick = [&popup] { popup.OpenPolicy(); };
    AddWideButton(assets, contents, NodeNames::PAUSE_RESUME_BUTTON, "button_replay", {0, -10},
                  "RESUME", Palette::BUTTON_SHADOW, "icon_play")
        .onClick = [&popup] { popup.Resume(); };
    AddWideButton(assets, contents, NodeNames::PAUSE_REPLAY_BUTTON, "button_wood", {0, -190},
                  "REPLAY", Palette::WOOD_BUTTON_SHADOW, "icon_replay")
        .onClick = [&popup] { popup.Replay(); };

    Wire(popup, frame);
    popup.m_SoundImage = soundIcon;
    popup.m_SoundOnSprite = assets.Sprite("icon_sound_on");
    popup.m_SoundOffSprite = assets.Sprite("icon_sound_off");
    return popup;
}

GUIRating& BuildRatingPopup(const GameAssets& assets, Node& root) {
    const PopupFrame frame =
        AddPopupFrame(assets, root, "RatingPopup", DrawOrder::RATING_POPUP, {560, 640}, "RATE US");
    Node& n = frame.node;
    Node& contents = frame.contents;
    AddText(contents, "Question", {0, 200}, {500, 60}, 42, Palette::CREAM, "Enjoying Tenfold?");
    AddText(contents, "Ask", {0, 146}, {500, 44}, 30, Palette::DIM_CREAM,
            "Five stars help us a lot!");
    AddImage(assets, contents, "StarsInset", "gameover_inset", {0, 50}, {460, 120});
    for (int i = 0; i < 5; ++i)
        AddImage(assets, contents, "Star", "star", {static_cast<float>(i - 2) * 84, 52}, {76, 76});

    auto& popup = n.AddComponent<GUIRating>();
    AddWideButton(assets, contents, NodeNames::RATE_BUTTON, "button_replay", {0, -110}, "RATE",
                  Palette::BUTTON_SHADOW)
        .onClick = [&popup] { popup.Rate(); };
    AddPlateButton(assets, contents, NodeNames::REMIND_LATER_BUTTON, {0, -250}, "Later").onClick =
        [&popup] { popup.RemindLaterPressed(); };

    Wire(popup, frame);
    // Nothing in play opens it: the layout puts it to rest, and the quit panel offers it.
    popup.Configure();
    return popup;
}

GUIQuit& BuildQuitPanel(const GameAssets& assets, Node& root, GUIRating& rating) {
    Node& n = AddMenuCanvas(root, "QuitPanel", DrawOrder::QUIT_PANEL);
    // The canvas stays on: the panel and the shade appear and go by themselves.
    n.GetComponent<Canvas>()->enabled = true;
    Image& shade = AddMenuShade(assets, n);

    // Tall enough that the buttons at rest stand clear of the rim under them.
    Node& panel = AddPanel(assets, AddSafeArea(n), "PanelFrame", {560, 740}, "QUIT?");
    AddText(panel, "Question", {0, 256}, {500, 60}, 42, Palette::CREAM, "Leave the game?");
    AddText(panel, "Saved", {0, 204}, {500, 44}, 30, Palette::DIM_CREAM, "Your game will be kept");

    auto& quit = n.AddComponent<GUIQuit>();
    // At rest the buttons stand at three quarters of their size: drawn larger, they end as
    // large as the other popups' buttons.
    constexpr float kLarger = 1.3f;
    Button& resume = AddWideButton(assets, panel, NodeNames::QUIT_RESUME_BUTTON, "button_replay",
                                   {0, 70}, "RESUME", Palette::BUTTON_SHADOW, "icon_play", kLarger);
    Button& rate =
        AddWideButton(assets, panel, NodeNames::QUIT_RATE_BUTTON, "button_wood", {0, -85},
                      "RATE US", Palette::WOOD_BUTTON_SHADOW, "icon_rate", kLarger);
    Button& leave = AddWideButton(assets, panel, NodeNames::QUIT_BUTTON, "button_red", {0, -240},
                                  "QUIT", Palette::RED_BUTTON_SHADOW, nullptr, kLarger);
    resume.onClick = [&quit] { quit.Resume(); };
    rate.onClick = [&rating] { rating.Show(); };
    leave.onClick = [&quit] { quit.Quit(); };
    for (Button* b : {&resume, &rate, &leave}) {
        b->GetNode().localScale = {0, 0, 0};
        quit.m_ButtonTransArray.push_back(&b->GetNode());
    }

    quit.m_ContainerRectTrans = panel.GetComponent<RectTransform>();
    quit.m_ShadowImage = &shade;
    panel.SetActive(false);
    return quit;
}

}  // namespace

MenuScreens BuildMenuScreens(const GameAssets& assets, Node& root) {
    MenuScreens screens;
    screens.pause = &BuildPausePopup(assets, root);
    screens.rating = &BuildRatingPopup(assets, root);
    screens.quit = &BuildQuitPanel(assets, root, *screens.rating);
    return screens;
}
