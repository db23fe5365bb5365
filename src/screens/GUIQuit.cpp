/*
 * Slides the quit panel in and out and holds the scene paused from the start of Show to the end of
 * Hide's animation. Update turns the back key into one step: close an open popup, else toggle the
 * panel. m_Open flips at once with each request, while m_State follows when an animation
 * completes. Show and Hide share one timeline id, so a new request replaces the one still running.
 */
#include "screens/GUIQuit.h"

#include "screens/BasePopup.h"

#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"

namespace {
constexpr const char* kAnimationId = "quit_panel_animation";
constexpr float kOffScreenX = -1000;
constexpr float kButtonRestScale = 0.75f;

// One bounce of a button: squashed tall, then wide, then to `settle`.
void Bounce(engine::Timeline& t, float at, engine::Node& button, float settle) {
    t.Insert(at, engine::TweenScale(button, engine::Vec3{0.6f, 1.2f, 0}, 0.1f));
    t.Insert(at + 0.1f, engine::TweenScale(button, engine::Vec3{1, 0.8f, 0}, 0.1f));
    t.Insert(at + 0.2f, engine::TweenScale(button, settle, 0.1f));
}
}  // namespace

const char* ToString(GUIQuit::State state) {
    return state == GUIQuit::State::SHOWING ? "SHOWING" : "HIDING";
}

void GUIQuit::Update() {
    if (!engine::Input::Of(GetNode()).GetKeyDown(engine::Key::Escape)) return;
    // The first open popup in list order takes the key, so one press closes one panel.
    for (BasePopup* popup : m_Popups) {
        if (popup && popup->IsOpen()) {
            popup->Back();
            return;
        }
    }
    // m_Open rather than m_State: a press halfway through the slide in must hide, though m_State
    // still says HIDING.
    if (m_Open)
        Hide();
    else
        Show();
}

void GUIQuit::PauseGame(bool paused) {
    if (engine::Scene* scene = GetNode().GetScene()) scene->SetPaused(paused);
}

void GUIQuit::Show() {
    m_Open = true;
    // A hide left running would end by switching the panel off and unpausing the game.
    engine::TweenManager::Of(GetNode()).Kill(kAnimationId);
    // The panel covers play: a finger that held a piece lets go of it, and it goes home once the
    // game goes on. Until then the game stands still: an offer's countdown, a lost game's end.
    if (engine::Scene* scene = GetNode().GetScene()) scene->Input().CancelAll();
    PauseGame(true);
    m_ContainerRectTrans->GetNode().SetActive(true);
    m_ContainerRectTrans->anchoredPosition = {kOffScreenX, 0};
    m_ShadowImage->color = engine::Color::Black(0);
    m_ShadowImage->enabled = true;
    for (engine::Node* button : m_ButtonTransArray)
        button->localScale = {0, 0, 0};

    engine::Timeline& t = engine::TweenManager::Of(GetNode()).CreateTimeline();
    t.Insert(
        0, engine::TweenAnchorPosition(*m_ContainerRectTrans, {0, 0}, 0.5f).SetEase(m_OutBackEase));
    t.Insert(0, engine::TweenAlpha(*m_ShadowImage, 0.7f, 0.5f));
    // With two buttons the bounces run from 0.5 to 0.8 and from 0.7 to 1.0, the first starting as
    // the slide ends.
    for (size_t i = 0; i < m_ButtonTransArray.size(); ++i)
        Bounce(t, 0.5f + 0.2f * static_cast<float>(i), *m_ButtonTransArray[i], kButtonRestScale);
    // Not pausable, since the scene was paused above and the panel must still move.
    t.OnComplete([this] { m_State = State::SHOWING; })
        .SetTarget(GetLife())
        .SetId(kAnimationId)
        .SetPausable(false);
}

void GUIQuit::Hide() {
    m_Open = false;
    engine::TweenManager::Of(GetNode()).Kill(kAnimationId);
    // Starts from the full open pose even if Show was cut short.
    m_ContainerRectTrans->anchoredPosition = {0, 0};
    for (engine::Node* button : m_ButtonTransArray)
        button->localScale = engine::Vec3{kButtonRestScale, kButtonRestScale, kButtonRestScale};

    engine::Timeline& t = engine::TweenManager::Of(GetNode()).CreateTimeline();
    const size_t count = m_ButtonTransArray.size();
    // Last button first: with two, button 1 goes at 0 and button 0 at 0.2, done at 0.5 as the
    // slide begins.
    for (size_t k = 0; k < count; ++k)
        Bounce(t, 0.2f * static_cast<float>(k), *m_ButtonTransArray[count - 1 - k], 0);
    t.Insert(0.5f, engine::TweenAnchorPosition(*m_ContainerRectTrans, {kOffScreenX, 0}, 0.5f)
                       .SetEase(m_InBackEase));
    t.Insert(0.5f, engine::TweenAlpha(*m_ShadowImage, 0, 0.5f));
    t.OnComplete([this] {
         m_ShadowImage->enabled = false;
         m_ContainerRectTrans->GetNode().SetActive(false);
         m_State = State::HIDING;
         // Left to the end, so play stays still until the panel is gone.
         PauseGame(false);
     })
        .SetTarget(GetLife())
        .SetId(kAnimationId)
        .SetPausable(false);
}

void GUIQuit::Resume() {
    Hide();
}

// The program saves as it does when it loses focus, then ends.
void GUIQuit::Quit() {
    engine::Platform::Quit();
}

bool GUIQuit::IsVisible() const {
    return m_ContainerRectTrans && m_ContainerRectTrans->GetNode().ActiveInHierarchy();
}
