#pragma once

#include <string>

#include "engine/Sequence.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class CanvasGroup;
class Text;
}  // namespace engine

// A line the player should know of but need not act on (the game cannot save here), shown for a
// few seconds over the board. It takes no touches, so play goes on under it.
class GUINotice : public BaseBehaviour {
public:
    static constexpr float FADE_DURATION = 0.3f;
    static constexpr double SHOW_SECONDS = 4;

    // Set in the scene; the group's alpha shows and hides the notice.
    engine::CanvasGroup* m_Group = nullptr;
    engine::Text* m_Text = nullptr;

    void Configure();
    void Show(const std::string& text);
    bool IsVisible() const;
    std::string text() const;

private:
    engine::Sequence DoShow();
    engine::SequenceHandle m_Showing;
};
