#include "screens/GUIGameOver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "foundation/Logger.h"
#include "sound/SoundManager.h"

bool GUIGameOver::HasReferences() const {
    if (m_Canvas && m_HighscoreText && m_CurrentScoreText && m_Animator) return true;
    Logger::e("GUIGameOver: canvas, texts or animator not set in the scene");
    return false;
}

void GUIGameOver::Configure() {
    if (!HasReferences()) return;
    m_Canvas->enabled = false;
    m_Animator->Play("game_over_hided");
}

void GUIGameOver::Show(int score, int highscore) {
    if (!HasReferences()) return;
    m_Canvas->enabled = true;
    m_OnlyDimmed = false;
    m_Hiding = false;
    m_Animator->Play("game_over_show");
    m_Highscore = highscore;
    m_Score = score;
    m_CurrentScoreText->text = std::to_string(0);
    m_HighscoreText->text = std::to_string(highscore);
    StopCountScore();
    m_CountUp = StartSequence(DoCountScore());
}

void GUIGameOver::DimBehind() {
    if (!HasReferences()) return;
    m_Canvas->enabled = true;
    m_OnlyDimmed = true;
    m_Animator->Play("game_over_dim");
}

void GUIGameOver::Hide() {
    if (!m_Animator) return;
    m_Hiding = true;
    m_Animator->Play("game_over_hide");
}

void GUIGameOver::Replay() {
    // The button stays on screen while the screen hides: a second tap must not start a second
    // new game over the first.
    if (m_Hiding) return;
    if (m_Sound) m_Sound->PlayClick();
    Hide();
    if (m_OnReplay) m_OnReplay();
}

void GUIGameOver::OnHided() {
    StopCountScore();
    m_Hiding = false;
    if (m_Canvas) m_Canvas->enabled = false;
}

bool GUIGameOver::IsVisible() const {
    return m_Canvas && m_Canvas->enabled && !m_OnlyDimmed &&
           m_Canvas->GetNode().ActiveInHierarchy();
}

void GUIGameOver::StopCountScore() {
    m_CountUp.Stop();
    m_CountUp = {};
}

engine::Sequence GUIGameOver::DoCountScore() {
    // Scores up to 2000 count at 20 a step; higher ones take 100 steps. A score of 0 makes the
    // factor NaN, which ends the count on its second step.
    float shown = 0;
    const float score = static_cast<float>(m_Score);
    const float factor = score / std::clamp(score / 1000.f, 0.f, 2.f) * 0.02f;
    int steps = 0;
    while (true) {
        // In double, so that a float rounded above a huge score never reaches the int cast.
        if (std::isnan(shown) || static_cast<double>(shown) > m_Score) {
            m_CurrentScoreText->text = std::to_string(m_Score);
            co_return;
        }
        m_CurrentScoreText->text = std::to_string(static_cast<int>(shown));
        shown += factor;
        if (++steps % 2 == 0 && m_Sound) m_Sound->PlaySpin();
        co_await engine::Seconds(COUNT_STEP_DURATION);
    }
}
