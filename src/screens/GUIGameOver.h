#pragma once

#include <functional>

#include "engine/Sequence.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class Animator;
class Canvas;
class Text;
}  // namespace engine
class SoundManager;

// The game-over screen: the final score counting up, the best score and the replay button.
class GUIGameOver : public BaseBehaviour {
public:
    // Set in the scene.
    SoundManager* m_Sound = nullptr;
    // What the replay button starts: a new game, on an object that outlives this screen.
    std::function<void()> m_OnReplay;
    engine::Canvas* m_Canvas = nullptr;
    engine::Text* m_HighscoreText = nullptr;
    engine::Text* m_CurrentScoreText = nullptr;
    engine::Animator* m_Animator = nullptr;

    static constexpr float COUNT_STEP_DURATION = 0.02f;

    void Configure();
    void Show(int score, int highscore);
    // Dims the board as the screen will, before it shows: the celebration fades into it.
    void DimBehind();
    void Hide();
    void Replay();
    // The end of the hide animation, reported through GUIGameOverEvent.
    void OnHided();

    bool IsVisible() const;
    bool IsCounting() const { return m_CountUp.IsRunning(); }
    int score() const { return m_Score; }
    int highscore() const { return m_Highscore; }

private:
    // A screen missing its scene references logs and stays out of the way.
    bool HasReferences() const;
    engine::Sequence DoCountScore();
    void StopCountScore();

    int m_Score = 0;
    int m_Highscore = 0;
    bool m_Hiding = false;
    bool m_OnlyDimmed = false;
    engine::SequenceHandle m_CountUp;
};
