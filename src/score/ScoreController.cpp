#include "score/ScoreController.h"

#include "foundation/Consts.h"
#include "foundation/PrefsUtils.h"
#include "game/GameManager.h"
#include "screens/GUIMenu.h"

// Adding points and the new-best banner arrive with drag and drop.

void ScoreController::LoadSavedData() {
    m_CurrentScore = PrefsUtils::GetInt(Consts::PREFS_LAST_SCORE, 0);
    m_HighScore = PrefsUtils::GetInt(Consts::PREFS_HIGH_SCORE, 0);
    UpdateGUI(true);
    // A resumed game that holds the record shows no banner.
    if (m_CurrentScore == m_HighScore) m_HasShownNewBestScore = true;
}

void ScoreController::Reset() {
    m_CurrentScore = 0;
    PrefsUtils::SetInt(Consts::PREFS_LAST_SCORE, 0);
    m_HighScore = PrefsUtils::GetInt(Consts::PREFS_HIGH_SCORE, 0);
    UpdateGUI(true);
    m_HasShownNewBestScore = false;
}

void ScoreController::HandleLose() {
    m_CurrentScore = 0;
    PrefsUtils::SetInt(Consts::PREFS_LAST_SCORE, 0);
    PrefsUtils::SetInt(Consts::PREFS_HIGH_SCORE, m_HighScore);
}

void ScoreController::UpdateGUI(bool forceUpdate) {
    GameManager::Instance().header().UpdateScore(m_CurrentScore, m_HighScore, forceUpdate);
}

void ScoreController::OnApplicationFocus(bool focused) {
    if (focused) return;
    // Before start-up has loaded the saved scores, writing would put zeros over them.
    if (!GameManager::s_InstanceExists() || GameManager::Instance().state() == GameState::StartUp)
        return;
    PrefsUtils::SetInt(Consts::PREFS_LAST_SCORE, m_CurrentScore);
    PrefsUtils::SetInt(Consts::PREFS_HIGH_SCORE, m_HighScore);
}
