#pragma once

#include "board/GridElementType.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class Node;
class TextRenderer;
class Timeline;
}  // namespace engine

// The points of a line clear at the drop: it pops up, tilts, hops and falls away as it fades,
// then goes back to the pool.
class FloatingScore : public BaseBehaviour {
public:
    static constexpr float DURATION = 1.9f;

    // Set in the scene; the shadow, a dark copy under the text, may be left out.
    engine::TextRenderer* m_ScoreText = nullptr;
    engine::TextRenderer* m_ShadowText = nullptr;

    void Awake() override;
    // `type` is the dropped piece's: every score looks the same.
    void Show(int score, GridElementType type);

    // The timeline both kinds of feedback share, from scale 0 at the node's height now: the
    // pop, the wait, the tilt, the hop and the fall. The fade, from FADE_START, is the caller's.
    static engine::Timeline& PopUp(engine::Node& node);
    static constexpr float TILT = 7;  // degrees, before the hop
    static constexpr float FADE_START = 1.2f;
    static constexpr float FADE_DURATION = 0.5f;

private:
    // The shadow's own alpha as authored, to come back to after each fade.
    float m_ShadowAlpha = 1;
};
