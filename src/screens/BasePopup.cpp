/*
 * Fades a popup in and out by tweening the alpha of its content panel and its shadow. Configure
 * finds the parts and parks the panel one screen width to the left; Show brings it to the centre
 * and OnHided parks it again. Configure should run first, since the width used for parking is 0
 * until then. Completion callbacks run when a fade ends, or at once when a part is missing.
 */
#include "screens/BasePopup.h"

#include <string>

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/Tweening.h"
#include "foundation/Logger.h"
#include "foundation/SceneNames.h"

void BasePopup::Configure() {
    // One missing part starts the lookup for all three: the shadow is then replaced even if the
    // scene had set it, and so are the panel's two parts once the contents node is found.
    if (!m_ContainerRectTrans || !m_ContainerCanvasGroup || !m_ShadowImage) {
        if (engine::Node* contents = GetNode().Find(NodeNames::CONTENTS)) {
            m_ContainerRectTrans = contents->GetComponent<engine::RectTransform>();
            m_ContainerCanvasGroup = contents->GetComponent<engine::CanvasGroup>();
        } else {
            Logger::e("Can not find Contents or Canvas Group!!!");
        }
        m_ShadowImage = GetNode().GetComponent<engine::Image>();
    }
    if (!m_Canvas) m_Canvas = GetNode().GetComponent<engine::Canvas>();
    if (m_ContainerRectTrans && m_ContainerCanvasGroup) {
        if (!m_ShadowImage) {
            Logger::e("Can not find Shadow Image!!!");
            m_HasConfigured = false;
        } else if (!m_Canvas) {
            Logger::e("Can not find Canvas component!!!");
            m_HasConfigured = false;
        } else {
            m_HasConfigured = true;
            m_ScreenWidth = static_cast<float>(engine::Screen::Width());
            // Transparency alone does not stop a panel from catching touches, so raycasts are
            // turned off and the panel is moved aside as well. The canvas keeps its enabled state.
            m_ContainerCanvasGroup->alpha = 0;
            m_ContainerCanvasGroup->blocksRaycasts = false;
            m_ContainerRectTrans->anchoredPosition = {-m_ScreenWidth, 0};
            m_ShadowImage->enabled = false;
        }
        return;
    }
    m_HasConfigured = false;
}

void BasePopup::Show() {
    Show(nullptr);
}
void BasePopup::Hide() {
    Hide(nullptr);
}

// Tests the pointers, not m_HasConfigured, so parts set in the scene are enough to show a popup.
bool BasePopup::HasParts(const char* call) const {
    if (m_Canvas && m_ContainerRectTrans && m_ContainerCanvasGroup && m_ShadowImage) return true;
    Logger::e(std::string("BasePopup: ") + call + " of \"" + GetNode().Name() +
              "\", which lacks its canvas, contents or shadow");
    return false;
}

// Popups play on under the quit panel, which pauses the game: it opens the rating popup.
void BasePopup::Show(std::function<void()> onCompleted) {
    if (!HasParts("Show")) {
        // Whoever waits on the popup must not wait for ever.
        if (onCompleted) onCompleted();
        return;
    }
    m_Open = true;
    m_Canvas->enabled = true;
    m_ContainerCanvasGroup->alpha = 0;
    // Touches are taken from the start of the fade, not from its end.
    m_ContainerCanvasGroup->blocksRaycasts = true;
    m_ContainerRectTrans->anchoredPosition = {0, 0};
    m_ShadowImage->color = engine::Color::Black(0);
    m_ShadowImage->enabled = true;
    engine::TweenAlpha(*m_ShadowImage, 0.78f, ANIMATION_DURATION).SetPausable(false);
    // Both fades last equally long, and this one carries the completion. Its callback uses this
    // popup, hence the popup's life as target. OnShown runs before the caller's callback.
    engine::TweenAlpha(*m_ContainerCanvasGroup, 1, ANIMATION_DURATION)
        .OnComplete([this, cb = std::move(onCompleted)] {
            OnShown();
            if (cb) cb();
        })
        .SetTarget(GetLife())
        .SetPausable(false);
}

void BasePopup::Hide(std::function<void()> onCompleted) {
    // Cleared before the fade, so IsOpen turns false at once while IsVisible stays true until
    // OnHided disables the canvas. The panel also goes on blocking touches until then.
    m_Open = false;
    if (!HasParts("Hide")) {
        if (onCompleted) onCompleted();
        return;
    }
    engine::TweenAlpha(*m_ContainerCanvasGroup, 0, ANIMATION_DURATION).SetPausable(false);
    engine::TweenAlpha(*m_ShadowImage, 0, ANIMATION_DURATION)
        .OnComplete([this, cb = std::move(onCompleted)] {
            OnHided();
            if (cb) cb();
        })
        .SetTarget(GetLife())
        .SetPausable(false);
}

// Uses the parts unchecked, relying on Hide having tested them. An override must still call this,
// or the canvas stays enabled.
void BasePopup::OnHided() {
    m_Canvas->enabled = false;
    m_ContainerCanvasGroup->blocksRaycasts = false;
    m_ContainerRectTrans->anchoredPosition = {-m_ScreenWidth, 0};
    m_ShadowImage->enabled = false;
}

bool BasePopup::IsVisible() const {
    return m_Canvas && m_Canvas->enabled && GetNode().ActiveInHierarchy();
}
