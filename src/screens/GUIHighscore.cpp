/*
 * Plays the celebration on one timeline: the cup and shadow come in first, the letters follow from
 * 0.2 s, and all of them leave between 3 s and the end. The highlight turns on a separate tween
 * that the timeline's completion has to kill. Show reports back through its callbacks, and calls
 * onCompleted at once when a needed part is missing.
 */
#include "screens/GUIHighscore.h"

#include <utility>

#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"
#include "foundation/Logger.h"
#include "sound/SoundManager.h"

using engine::Ease;
using engine::Vec3;

void GUIHighscore::Awake() {
    TakeCanvas();
}

void GUIHighscore::TakeCanvas() {
    if (!m_Canvas) m_Canvas = GetNode().GetComponent<engine::Canvas>();
}

void GUIHighscore::Show(std::function<void()> onCompleted, std::function<void()> onFading) {
    // Repeated here so that Show does not depend on Awake having run.
    TakeCanvas();
    if (!m_Canvas || !m_ShadowImage || !m_CupContainerRectTrans || !m_HighlightRectTrans) {
        // The lose sequence waits on this: a broken screen must not hold the game.
        Logger::e("GUIHighscore: canvas, shadow, cup or highlight not set in the scene");
        if (onCompleted) onCompleted();
        return;
    }
    m_Canvas->enabled = true;
    m_ShadowImage->color = engine::Color::Black(0);
    m_ShadowImage->enabled = true;

    engine::Node& cup = m_CupContainerRectTrans->GetNode();
    cup.localScale = {0.6f, 0.6f, 1};
    if (m_FireworkObject) m_FireworkObject->SetActive(true);
    if (m_PaperObject) m_PaperObject->SetActive(false);
    if (m_Sound) m_Sound->PlayFireWork();

    // Letters stay at zero size until their turn. The list must hold no null entries, as they are
    // used unchecked.
    for (engine::RectTransform* letter : m_TitleArrayRectTrans)
        letter->GetNode().localScale = {0, 0, 0};

    engine::Node& highlight = m_HighlightRectTrans->GetNode();
    // One full turn from the present angle, at constant speed, so that the end of a loop meets the
    // start of the next without a jump.
    engine::TweenRotation(highlight, highlight.localRotation - 360, HIGHLIGHT_TURN_DURATION)
        .SetEase(Ease::Linear)
        .SetLoops(-1)
        .SetId(HIGHLIGHT_ROTATE_ID);

    engine::Timeline& t = engine::TweenManager::Of(GetNode()).CreateTimeline();
    t.SetTarget(GetLife());
    t.Insert(0, engine::TweenAlpha(*m_ShadowImage, 0.9f, 0.2f));
    t.Insert(0, engine::TweenScale(cup, Vec3{1, 1, 1}, 0.4f).SetEase(Ease::OutBack));
    engine::Node* paper = m_PaperObject;
    t.InsertCallback(0.3f, [paper] {
        if (paper) paper->SetActive(true);
    });
    const int n = static_cast<int>(m_TitleArrayRectTrans.size());
    for (int i = 0; i < n; ++i) {
        engine::Node& letter = m_TitleArrayRectTrans[static_cast<size_t>(i)]->GetNode();
        // With ten letters the first grows at 0.2 s and the last at 0.38 s. On the way out the
        // last shrinks at 3.0 s and the first at 3.18 s, gone by 3.38 s, before the cup leaves.
        t.Insert(0.2f + 0.02f * static_cast<float>(i),
                 engine::TweenScale(letter, Vec3{1, 1, 1}, 0.5f).SetEase(Ease::OutElastic));
        // The last letter leaves first.
        t.Insert(3.0f + 0.02f * static_cast<float>(n - 1 - i),
                 engine::TweenScale(letter, Vec3{0, 0, 0}, 0.2f).SetEase(Ease::InBack));
    }
    // The cup needs 0.3 s and the shadow 0.2 s, so with up to 31 letters the timeline ends at 3.8
    // s, 0.3 s after onFading.
    t.Insert(3.5f, engine::TweenScale(cup, Vec3{0, 0, 0}, 0.3f).SetEase(Ease::InBack));
    t.Insert(3.5f, engine::TweenAlpha(*m_ShadowImage, 0, 0.2f));
    if (onFading) t.InsertCallback(3.5f, std::move(onFading));
    t.OnComplete([this, cb = std::move(onCompleted)] {
        m_ShadowImage->enabled = false;
        m_Canvas->enabled = false;
        if (m_FireworkObject) m_FireworkObject->SetActive(false);
        if (m_PaperObject) m_PaperObject->SetActive(false);
        // The turn is not part of the timeline and would go on behind the disabled canvas.
        engine::TweenManager::Of(GetNode()).Kill(HIGHLIGHT_ROTATE_ID);
        // Called last, so the callback finds the screen already closed and IsVisible false.
        if (cb) cb();
    });
}

bool GUIHighscore::IsVisible() const {
    return m_Canvas && m_Canvas->enabled && m_Canvas->GetNode().ActiveInHierarchy();
}

std::string GUIHighscore::TitleText() const {
    std::string title;
    // Letters are read in list order, and one without a text adds nothing.
    for (const engine::RectTransform* letter : m_TitleArrayRectTrans)
        if (const auto* text = letter->GetNode().GetComponentInChildren<engine::Text>())
            title += text->text;
    return title;
}
