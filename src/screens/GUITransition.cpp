/*
 * Fades a full-screen image to black and back, calling an optional callback at the end of each
 * fade. Configure sets the clear, disabled state that Show starts from.
 */
#include "screens/GUITransition.h"

#include "engine/Image.h"
#include "engine/Tweening.h"

void GUITransition::Configure() {
    m_ShadowImage->enabled = false;
    m_ShadowImage->color = engine::Color::Black(0);
}

void GUITransition::Show(std::function<void()> onCompleted) {
    m_ShadowImage->enabled = true;
    engine::TweenAlpha(*m_ShadowImage, 1, ANIMATION_DURATION)
        .OnComplete([cb = std::move(onCompleted)] {
            if (cb) cb();
        });
}

void GUITransition::Hide(std::function<void()> onCompleted) {
    engine::Image* image = m_ShadowImage;
    engine::TweenAlpha(*m_ShadowImage, 0, ANIMATION_DURATION)
        .OnComplete([image, cb = std::move(onCompleted)] {
            // The callback runs first, while the image is still enabled at alpha 0.
            if (cb) cb();
            image->enabled = false;
        });
}
