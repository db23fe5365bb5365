#pragma once

#include "foundation/BaseBehaviour.h"

class GUIMenu;

// The current and the best score, with their storage.
class ScoreController : public BaseBehaviour {
public:
    void LoadSavedData();
    void Reset();
    void HandleLose();
    void UpdateGUI(bool forceUpdate);
    void OnApplicationFocus(bool focused) override;

    int currentScore() const { return m_CurrentScore; }
    int highScore() const { return m_HighScore; }

private:
    int m_CurrentScore = 0;
    int m_HighScore = 0;
    bool m_HasShownNewBestScore = false;
};
