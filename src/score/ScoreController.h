#pragma once

#include <functional>
#include <string>

#include "board/GridElementType.h"
#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class Animator;
class Sprite;
}  // namespace engine
class SoundManager;

// The current and the best score, the line points, the new-best banner, and their storage.
class ScoreController : public BaseBehaviour {
public:
    // Set in the scene.
    SoundManager* m_Sound = nullptr;
    engine::Animator* m_NewBestAnimator = nullptr;
    std::string m_FloatingScoreTemplate;
    std::string m_HighlightTextTemplate;
    const engine::Sprite* m_GoodSprite = nullptr;
    const engine::Sprite* m_GreatSprite = nullptr;
    const engine::Sprite* m_PerfectSprite = nullptr;
    // What shows the scores, and whether start-up has loaded the saved ones: the header and the
    // game sit above the scores. Without the second, a focus loss writes nothing.
    std::function<void(int score, int highscore, bool forceUpdate)> m_OnScoreChanged;
    std::function<bool()> m_HasLoadedScores;

    void LoadSavedData();
    void Reset();
    void HandleLose();
    void AddScore(int bonusScore);
    // A drop's points, its cells' and its lines', counted at once so that a save from now on
    // stores the drop whole. The header shows the cells' points now (with the new-best banner,
    // as AddScore) and the lines' when they break (ShowScoreText).
    void AddDropScore(int cells, int lines);
    void ShowScoreText(int brokenRowColCount, engine::Vec3 position, GridElementType type);
    void AddScoreText(int brokenRowColCount, engine::Vec3 position, GridElementType type);
    // Two lines or more: the praise picture and its voice, under the drop.
    void AddHighlightText(int brokenRowColCount, engine::Vec3 position);
    static constexpr float FEEDBACK_MAX_X = 3.5f;
    static constexpr float HIGHLIGHT_DROP = 1.6f;
    // "Good", "Great" or "Perfect" for one of the praise pictures, empty for anything else.
    const char* PraiseName(const engine::Sprite* sprite) const;
    static int GetScoreByBrokenRowColCount(int brokenRowColCount);
    void UpdateGUI(bool forceUpdate);
    void OnApplicationFocus(bool focused) override;

    int currentScore() const { return m_CurrentScore; }
    int highScore() const { return m_HighScore; }
    bool hasShownNewBestScore() const { return m_HasShownNewBestScore; }

private:
    int m_CurrentScore = 0;
    int m_HighScore = 0;
    bool m_HasShownNewBestScore = false;
};
