#pragma once

#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine

// An on/off switch whose knob slides from one end to the other, the two knob pictures and the
// label's colour crossing over as it goes.
class GUIToggle : public BaseBehaviour {
public:
    static constexpr float ANIMATION_DURATION = 0.2f;

    // Set in the scene.
    engine::RectTransform* m_KnotRectTrans = nullptr;
    engine::Image* m_OnKnotImage = nullptr;
    engine::Image* m_OffKnotImage = nullptr;
    engine::Text* m_InfoText = nullptr;
    engine::Color m_OnColor = engine::Color::White();
    engine::Color m_OffColor = engine::Color::White();
    // The toggle's own rectangle when not set; its width is the knob's travel.
    engine::RectTransform* m_RectTrans = nullptr;

    void Awake() override;
    void Configure(bool isOn);
    void AnimateOn();
    void AnimateOff();

private:
    // The knob's x at either end, 5 short of the edge.
    float KnotX(bool on) const;
    void Animate(bool on);
};
