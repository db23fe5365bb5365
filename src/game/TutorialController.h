#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"
#include "game/TutorialData.h"

namespace engine {
class Node;
class RectTransform;
class Text;
}  // namespace engine

// The tutorial's scripted boards, and its look: a dark layer with a window over the targets and
// a hand that shows what to do.
class TutorialController : public BaseBehaviour {
public:
    static constexpr const char* HAND_ANIMATION_ID = "hand_animation_seq";

    // Set in the scene. The layout is a world-space canvas whose rectangle spans the view.
    std::vector<std::string> TUTORIAL_FILE_NAME_LIST = {"Board_Tutorial_1", "Board_Tutorial_2",
                                                        "Board_Tutorial_3"};
    engine::Node* m_TutorialLayout = nullptr;
    engine::RectTransform* m_HighlightRectTrans = nullptr;
    engine::RectTransform* m_HandRectTrans = nullptr;
    // The lesson's one line, over the board.
    engine::Text* m_CaptionText = nullptr;
    float m_CaptionWorldY = 0;
    // Reads a text resource by name; none when there is no such resource.
    std::function<std::optional<std::string>(std::string_view)> m_LoadTextResource;

    void Configure();
    // The next board off the queue, or none once every board has been played.
    std::optional<TutorialData> GetTutorial();
    // The window's size is in pixels of a screen 720 wide.
    void Show(engine::Vec2 targetPos, float width, float height);
    void SetCaption(const std::string& caption);
    void Hide();
    void HideHand();
    void AnimateMovingHand(engine::Vec2 blockPosition);
    void AnimatePressingHand(engine::Vec2 targetPosition);

    bool IsShowing() const;
    const std::string& caption() const;
    // "drag" or "tap" while the hand shows, empty otherwise.
    const std::string& handHint() const { return m_HandHint; }
    size_t queuedBoards() const { return m_TutorialQueue.size(); }

private:
    // Canvas pixels from a world point on the overlay's canvas.
    engine::Vec2 ToCanvas(engine::Vec2 world) const;
    void StartHand(engine::Vec2 from, const char* hint);

    std::deque<TutorialData> m_TutorialQueue;
    engine::Vec2 m_WindowWorld;
    std::string m_HandHint;
};
