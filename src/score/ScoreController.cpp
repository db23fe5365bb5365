/*
 * Keeps the current and best scores in memory, passes them to the header through m_OnScoreChanged,
 * and spawns the floating feedback over the board. The add methods change memory only; storage is
 * written by Reset, HandleLose and a focus loss. A drop goes through AddDropScore first and
 * ShowScoreText when its lines break. AddScoreText counts and shows in one call, so using it after
 * AddDropScore for the same lines would count them twice.
 */
#include "score/ScoreController.h"

#include <algorithm>

#include "engine/Animator.h"
#include "engine/Node.h"
#include "engine/Pool.h"
#include "foundation/Consts.h"
#include "foundation/PrefsUtils.h"
#include "rules/Grid.h"
#include "rules/Score.h"
#include "score/FloatingScore.h"
#include "score/HighlightText.h"
#include "sound/SoundManager.h"

using rules::SaturatingAdd;

void ScoreController::LoadSavedData() {
    m_CurrentScore = PrefsUtils::GetIntLoggingKind(Consts::PREFS_LAST_SCORE, 0);
    m_HighScore = PrefsUtils::GetIntLoggingKind(Consts::PREFS_HIGH_SCORE, 0);
    UpdateGUI(true);
    // A resumed game that holds the record shows no banner.
    if (m_CurrentScore == m_HighScore) m_HasShownNewBestScore = true;
}

// The best is read back from storage, so one reached in the game just played must have been stored
// first, by HandleLose or a focus loss.
void ScoreController::Reset() {
    m_CurrentScore = 0;
    PrefsUtils::SetInt(Consts::PREFS_LAST_SCORE, 0);
    m_HighScore = PrefsUtils::GetIntLoggingKind(Consts::PREFS_HIGH_SCORE, 0);
    UpdateGUI(true);
    m_HasShownNewBestScore = false;
}

// Sends no update, so the header keeps the final score. Whoever needs that score must read it
// before this call, which zeroes it.
void ScoreController::HandleLose() {
    m_CurrentScore = 0;
    PrefsUtils::SetInt(Consts::PREFS_LAST_SCORE, 0);
    PrefsUtils::SetInt(Consts::PREFS_HIGH_SCORE, m_HighScore);
}

int ScoreController::GetScoreByBrokenRowColCount(int lines) {
    return rules::LinePoints(lines);
}

void ScoreController::AddScore(int bonusScore) {
    m_CurrentScore = SaturatingAdd(m_CurrentScore, bonusScore);
    // With a stored best of 100, a score of 95 and a bonus of 9, 104 passes 100 and the banner
    // plays. Later gains raise the best again, but the flag keeps the banner quiet until Reset.
    // Equalling the best is not enough.
    if (m_CurrentScore > m_HighScore) {
        // The stored best, not the running one: a first game, never saved, shows no banner.
        if (!m_HasShownNewBestScore && PrefsUtils::GetInt(Consts::PREFS_HIGH_SCORE, 0) > 0) {
            m_HasShownNewBestScore = true;
            if (m_NewBestAnimator) m_NewBestAnimator->Play("new_best_show");
            if (m_Sound) m_Sound->PlayHighscore();
        }
        m_HighScore = m_CurrentScore;
    }
    UpdateGUI(false);
}

void ScoreController::AddDropScore(int cells, int lines) {
    AddScore(cells);
    // The line points bypass AddScore, so they start no banner and send no update of their own
    // here.
    rules::AddPoints(m_CurrentScore, m_HighScore, GetScoreByBrokenRowColCount(lines));
}

void ScoreController::AddScoreText(int lines, engine::Vec3 position, GridElementType type) {
    rules::AddPoints(m_CurrentScore, m_HighScore, GetScoreByBrokenRowColCount(lines));
    ShowScoreText(lines, position, type);
}

// Adds no points: it recomputes the figure for the label, and its update lets the header see
// points counted earlier.
void ScoreController::ShowScoreText(int lines, engine::Vec3 position, GridElementType type) {
    const int score = GetScoreByBrokenRowColCount(lines);
    // As far from the edges as the praise under it, so that "+1000" by the board's side is not
    // cut off by the screen's.
    position.x = std::clamp(position.x, -FEEDBACK_MAX_X, FEEDBACK_MAX_X);
    // Without a pool, a spawned node or a FloatingScore the label is skipped, but the header is
    // still updated.
    engine::Pool* pool = engine::Pool::Of(GetNode());
    if (engine::Node* n = pool ? pool->Spawn(m_FloatingScoreTemplate, position) : nullptr)
        if (auto* floating = n->GetComponent<FloatingScore>()) floating->Show(score, type);
    UpdateGUI(false);
}

// Four lines or more all count as "Perfect". The voice plays even when no picture can be spawned.
void ScoreController::AddHighlightText(int brokenRowColCount, engine::Vec3 position) {
    if (brokenRowColCount < 2) return;
    const engine::Sprite* sprite;
    if (brokenRowColCount == 2) {
        sprite = m_GoodSprite;
        if (m_Sound) m_Sound->PlayVoiceGood();
    } else if (brokenRowColCount == 3) {
        sprite = m_GreatSprite;
        if (m_Sound) m_Sound->PlayVoiceGreat();
    } else {
        sprite = m_PerfectSprite;
        if (m_Sound) m_Sound->PlayVoicePerfect();
    }
    // Kept off the screen's edges so that the whole word stays in view.
    const engine::Vec3 at{std::clamp(position.x, -FEEDBACK_MAX_X, FEEDBACK_MAX_X),
                          position.y - HIGHLIGHT_DROP, position.z};
    engine::Pool* pool = engine::Pool::Of(GetNode());
    if (engine::Node* n = pool ? pool->Spawn(m_HighlightTextTemplate, at) : nullptr)
        if (auto* praise = n->GetComponent<HighlightText>()) praise->Show(sprite);
}

const char* ScoreController::PraiseName(const engine::Sprite* sprite) const {
    // Null goes first: it would otherwise match a picture not set in the scene and be named after
    // it.
    if (!sprite) return "";
    if (sprite == m_GoodSprite) return "Good";
    if (sprite == m_GreatSprite) return "Great";
    if (sprite == m_PerfectSprite) return "Perfect";
    return "";
}

void ScoreController::UpdateGUI(bool forceUpdate) {
    if (m_OnScoreChanged) m_OnScoreChanged(m_CurrentScore, m_HighScore, forceUpdate);
}

void ScoreController::OnApplicationFocus(bool focused) {
    if (focused) return;
    // Before start-up has loaded the saved scores, writing would put zeros over them.
    if (!m_HasLoadedScores || !m_HasLoadedScores()) return;
    // The totals already hold line points that the header has yet to show.
    PrefsUtils::SetInt(Consts::PREFS_LAST_SCORE, m_CurrentScore);
    PrefsUtils::SetInt(Consts::PREFS_HIGH_SCORE, m_HighScore);
}
