#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/BaseBehaviour.h"

namespace engine {
class Canvas;
class Image;
class Node;
class RectTransform;
}  // namespace engine
class SoundManager;

// The new-best celebration before the game-over screen: the cup, the turning highlight, the
// title letter by letter, fireworks and paper.
class GUIHighscore : public BaseBehaviour {
public:
    static constexpr const char* HIGHLIGHT_ROTATE_ID = "highscore_highlight_rotate";
    static constexpr float HIGHLIGHT_TURN_DURATION = 10;

    // Set in the scene.
    SoundManager* m_Sound = nullptr;
    // Set in the scene; the canvas is taken from the screen's own object when not set.
    engine::RectTransform* m_CupContainerRectTrans = nullptr;
    engine::Image* m_ShadowImage = nullptr;
    engine::RectTransform* m_HighlightRectTrans = nullptr;
    std::vector<engine::RectTransform*> m_TitleArrayRectTrans;
    engine::Node* m_FireworkObject = nullptr;
    engine::Node* m_PaperObject = nullptr;
    engine::Canvas* m_Canvas = nullptr;

    void Awake() override;
    // `onFading` hears when the celebration starts to fade out, 3.5 s in.
    void Show(std::function<void()> onCompleted, std::function<void()> onFading = nullptr);

    bool IsVisible() const;
    // The title as its letters spell it.
    std::string TitleText() const;

private:
    void TakeCanvas();
};
