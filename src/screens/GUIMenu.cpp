/*
 * Shows the current and best scores and counts up to new values over several frames. UpdateScore
 * sets the target and the duration, and Update moves the shown score there. Floats drive the
 * motion, while the exact integers are kept apart for the last frame.
 */
#include "screens/GUIMenu.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "foundation/Consts.h"
#include "foundation/PrefsUtils.h"
#include "screens/GUIPausePopup.h"
#include "sound/SoundManager.h"

void GUIMenu::Awake() {
    if (!m_Canvas) m_Canvas = GetNode().GetComponent<engine::Canvas>();
}

void GUIMenu::Configure() {
    // The canvas is used unchecked here and in Show and Hide, so it must be set in the scene or
    // found by Awake first.
    m_Canvas->renderMode = engine::RenderMode::WorldSpace;
}

void GUIMenu::Show() {
    m_Canvas->enabled = true;
}

void GUIMenu::Hide() {
    m_Canvas->enabled = false;
}

bool GUIMenu::IsVisible() const {
    return m_Canvas && m_Canvas->enabled;
}

void GUIMenu::UpdateScore(int score, int highscore, bool forceUpdate) {
    _targetScore = static_cast<float>(score);
    _targetHighscore = static_cast<float>(highscore);
    _finalScore = score;
    _finalHighscore = highscore;
    if (forceUpdate) {
        // Shown and target scores become equal, which also ends a count under way.
        _currentScore = static_cast<float>(score);
        m_ScoreText->text = std::to_string(score);
        m_HighscoreText->text = std::to_string(highscore);
        _shownHighscore = highscore;
        return;
    }
    // Measured from the score on screen, so an update during a count goes on from there. A rise of
    // 90 takes 0.5 s, one of 91 takes 1.2 s; a fall also takes 0.5 s.
    const float rise = _targetScore - _currentScore;
    _movingDuration = rise > 1000 ? 2.f : rise > 600 ? 1.5f : rise > 90 ? 1.2f : 0.5f;
    _currentMovingTime = 0;
    _startMovingScore = _currentScore;
    _startMovingHighscore = _shownHighscore;
}

void GUIMenu::Update() {
    if (_currentScore == _targetScore) return;
    float v;
    if (_currentMovingTime < _movingDuration) {
        _currentMovingTime += engine::Time::Of(GetNode()).DeltaTime();
        // From 100 to 200 in 1.2 s, 0.6 s gives 150. The cap at 1 keeps a long frame from
        // overshooting.
        v = _startMovingScore +
            (_targetScore - _startMovingScore) *
                static_cast<float>(std::min(_currentMovingTime / _movingDuration, 1.0));
    } else {
        v = _targetScore;
    }
    _currentScore = v;
    // Near the top of the range a float rounds past what an int holds.
    const bool done = v == _targetScore;
    const int shown = done ? _finalScore : static_cast<int>(std::min<double>(v, INT32_MAX));
    m_ScoreText->text = std::to_string(shown);
    // With a best of 120 and a count from 100 to 150, the best reads 120 until the score passes
    // it, then rises with it to 150.
    if (_finalScore == _finalHighscore) {
        // A count that passes the best starts below it: the best stays until the score is past.
        _shownHighscore = done ? _finalHighscore : std::max(shown, _startMovingHighscore);
        m_HighscoreText->text = std::to_string(_shownHighscore);
    }
    if (engine::Scene* s = GetNode().GetScene()) s->RequestFrames();
}

void GUIMenu::PressedPause() {
    if (m_Sound) m_Sound->PlayClick();
    // The click sounds either way, but the pause waits until the tutorial flag is 1.
    if (PrefsUtils::GetInt(Consts::PREFS_SHOWN_TUTORIAL, 0) == 1)
        if (m_OnPause) m_OnPause();
}
