#pragma once

#include <functional>

#include "foundation/BaseBehaviour.h"

namespace engine {
class Canvas;
class Text;
}  // namespace engine
class SoundManager;

// The header: the score and the best score, counting up when the score rises, and the pause
// button.
class GUIMenu : public BaseBehaviour {
public:
    engine::Text* m_ScoreText = nullptr;  // set in the scene
    SoundManager* m_Sound = nullptr;
    // What the pause button opens, once the tutorial is done.
    std::function<void()> m_OnPause;
    engine::Text* m_HighscoreText = nullptr;
    engine::Canvas* m_Canvas = nullptr;

    void Awake() override;
    void Update() override;
    void Configure();
    void Show();
    void Hide();
    void UpdateScore(int score, int highscore, bool forceUpdate);
    void PressedPause();

    bool IsVisible() const;
    bool IsCounting() const { return _currentScore != _targetScore; }

private:
    float _currentScore = 0;
    float _targetScore = 0;
    float _targetHighscore = 0;
    float _movingDuration = 0;
    double _currentMovingTime = 0;  // summed in double so a 2 s count takes 120 frames, not 121
    float _startMovingScore = 0;
    // The numbers themselves: a float holds no score past 2^24 exactly, so the count ends on these.
    int _finalScore = 0;
    int _finalHighscore = 0;
    // The best as its text shows it, and as it showed when the count began.
    int _shownHighscore = 0;
    int _startMovingHighscore = 0;
};
