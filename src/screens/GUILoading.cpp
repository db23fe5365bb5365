/*
 * Shows a canvas with a progress bar and animates the bar's fill. Show empties the bar, so it goes
 * before UpdateProgress; both need the image set.
 */
#include "screens/GUILoading.h"

#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Tweening.h"

void GUILoading::Awake() {
    if (!m_Canvas) m_Canvas = GetNode().GetComponent<engine::Canvas>();
}

void GUILoading::Show() {
    m_Canvas->enabled = true;
    m_ProgressImage->fillAmount = 0;
}

void GUILoading::Hide() {
    m_Canvas->enabled = false;
}

void GUILoading::UpdateProgress(float progressPercentage, float duration,
                                std::function<void()> onComplete) {
    // Takes a percentage, while the fill runs from 0 to 1: 50 becomes 0.5.
    engine::TweenFill(*m_ProgressImage, progressPercentage / 100.f, duration)
        .OnComplete([cb = std::move(onComplete)] {
            if (cb) cb();
        });
}

float GUILoading::Progress() const {
    return m_ProgressImage->fillAmount;
}

bool GUILoading::IsVisible() const {
    return m_Canvas && m_Canvas->enabled;
}
