#include "game/GameManager.h"

#include "ads/AdsController.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "boosters/BombHighlightTargetHandler.h"
#include "boosters/BoosterController.h"
#include "engine/Camera.h"
#include "engine/Completion.h"
#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "foundation/Links.h"
#include "foundation/PrefsUtils.h"
#include "game/PlayerInput.h"
#include "game/TutorialController.h"
#include "score/ScoreController.h"
#include "screens/GUIContinue.h"
#include "screens/GUIGameOver.h"
#include "screens/GUIHighscore.h"
#include "screens/GUILoading.h"
#include "screens/GUIMenu.h"
#include "screens/GUINotice.h"
#include "screens/GUIPausePopup.h"
#include "screens/GUITransition.h"
#include "sound/SoundManager.h"

using engine::AllOf;
using engine::NextFrame;
using engine::Seconds;
using engine::Vec3;
using engine::WhenDone;

void GameManager::Awake() {
    m_State = GameState::StartUp;
    m_TaskState = TaskState::Idle;
    if (engine::Scene* scene = GetNode().GetScene()) scene->Clock().SetTargetFrameRate(60);
    const float aspect = m_Camera ? m_Camera->Aspect() : engine::Screen::Aspect();
    engine::Screen::SetResolution(720, static_cast<int>(720.f / aspect), true);
    engine::TweenManager::Of(GetNode()).Init();
    m_AffectedElementsByBomb.reserve(25);
}

bool GameManager::IsTallLayout() const {
    const float aspect = m_Camera ? m_Camera->Aspect() : engine::Screen::Aspect();
    return aspect <= 0.5f;
}

void GameManager::Start() {
    ApplyLayout();
}

void GameManager::LateUpdate() {
    // A desktop window can change shape at any time; lay out again for the new shape.
    const float aspect = m_Camera ? m_Camera->Aspect() : engine::Screen::Aspect();
    if (aspect != m_LaidOutAspect) ApplyLayout();
}

void GameManager::ApplyLayout() {
    m_LaidOutAspect = m_Camera ? m_Camera->Aspect() : engine::Screen::Aspect();
    const bool tall = IsTallLayout();
    if (m_HeaderRectTransform) m_HeaderRectTransform->anchoredPosition = {0, tall ? -80.f : -15.f};
    if (m_BoardTransform) m_BoardTransform->localPosition = {0, 0.9f, 0};
    if (m_BonusGroupTransform)
        m_BonusGroupTransform->localPosition = {0, tall ? -5.43f : -5.11f, 0};
    if (m_BlockGroupTransform)
        m_BlockGroupTransform->localPosition = {0, tall ? -8.18f : -7.55f, 0};
}

void GameManager::Update() {
    switch (m_State) {
        case GameState::Lose:
            LoseGame();
            break;
        case GameState::StartUp:
            StartUp();
            break;
        default:
            break;
    }
}

void GameManager::StartUp() {
    if (m_TaskState == TaskState::Idle) StartSequence(DoStartUp());
}

void GameManager::LoseGame() {
    if (m_TaskState == TaskState::Idle) StartSequence(DoLoseGame());
}

engine::Sequence GameManager::DoStartUp() {
    m_TaskState = TaskState::Running;
    m_Menu->Configure();
    m_Menu->Hide();
    m_Transition->Configure();
    m_PausePopup->Configure();
    m_GameOver->Configure();
    m_Continue->Configure();
    m_BoosterController->Init();
    m_Loading->Show();
    m_Loading->UpdateProgress(10, 0.5f);

    co_await AllOf(WhenDone([&](auto done) { m_Board->Configure(done); }),
                   WhenDone([&](auto done) { m_Spawner->Configure(done); }));

    m_Spawner->ShowBlocks();
    m_Loading->UpdateProgress(80, 0.5f);
    m_BombHighlightTargetHandler->Init();
    m_Input->Configure();
    m_CheckingElements.clear();
    m_WillBreakElements.clear();
    m_CheckingElements.reserve(25);
    m_WillBreakElements.reserve(64);
    m_BrokenLines = 0;
    m_Score->LoadSavedData();
    m_Tutorial->Configure();
    // A tutorial board turns the booster buttons off itself, all but the one its hint may ask for.
    HandleTutorial();
    if (!m_CurrentTutorialData) {
        m_Board->LoadBoardData();
        m_Spawner->LoadSavedBlocks();
        m_Spawner->ShowBlocks();
    }
    // A game saved with no room left (in the last moments of its last drop, or during the
    // continue offer) takes the road it would have taken, once play has begun, rather than
    // waiting for a drop that can never come.
    const bool room = CheckAvailableSpaceForBlocks() || m_CurrentTutorialData.has_value();
    co_await NextFrame();

    co_await WhenDone([&](auto done) { m_Loading->UpdateProgress(100, 1, done); });
    co_await Seconds(0.5);

    co_await WhenDone([&](auto done) { m_Transition->Show(done); });

    m_Loading->Hide();
    m_Menu->Show();
    if (m_Sound) m_Sound->PlayStartGame();
    m_Transition->Hide();
    m_State = GameState::Playing;
    m_TaskState = TaskState::Idle;
    TellIfSavingIsOff();
    if (!room) co_await HandleOutOfRoom();
}

// As play begins, and whenever saves begin to fail or reach the disk again; once, a damaged save
// that was found at start-up. The log has said why; the player only needs to know.
void GameManager::TellIfSavingIsOff() {
    if (!m_Notice) return;
    static constexpr const char* kFailing = "Saving is off: the game cannot be saved for now";
    GUINotice* notice = m_Notice;
    PrefsUtils::OnSavingChanged([notice, life = notice->GetLife()](bool failing) {
        if (!life.expired())
            notice->Show(failing ? kFailing : "Saving works again: progress is kept");
    });
    if (PrefsUtils::SavingOff()) {
        notice->Show("Saving is off: progress will not be kept");
    } else if (PrefsUtils::SavingFails()) {
        notice->Show(kFailing);
    } else {
        switch (PrefsUtils::TakeRepair()) {
            case engine::StoreRepair::EveryRowKept:
                notice->Show("The saved game was damaged: all of it was read back");
                break;
            case engine::StoreRepair::SomeRowsKept:
                notice->Show("The saved game was damaged: part of it is lost");
                break;
            case engine::StoreRepair::NothingKept:
                notice->Show("The saved game was damaged and could not be read");
                break;
            case engine::StoreRepair::None:
                break;
        }
    }
}

void GameManager::OnApplicationFocus(bool focused) {
    if (m_State != GameState::Playing) return;
    if (focused) {
        // With the bomb out the pieces stay shrunk aside; the bomb itself went home when the
        // focus took its finger away.
        if (!m_BoosterController->enabledBomb()) MoveBackAllBlocks();
    } else {
        // A piece turned in rotate mode is saved turned, so its turn is paid now, in the same
        // write: rotate mode is not kept, and a quit must not give the turn away. A drop under
        // way pays for the tray's turns itself.
        if (!m_PlacingBlock) ChargeTurnedPieces();
        m_Board->SaveBoardData();
        m_Spawner->SaveBlocks();
    }
}

void GameManager::Lose() {
    m_State = GameState::Lose;
    m_TaskState = TaskState::Idle;
    // The lost game is no longer one to pause or replay: its own screen ends it.
    if (m_PausePopup && m_PausePopup->IsVisible()) m_PausePopup->Hide();
}

engine::Sequence GameManager::DoLoseGame() {
    m_TaskState = TaskState::Running;
    if (m_Sound) m_Sound->PlayLose();
    const int losingScore = m_Score->currentScore();
    const int highscore = m_Score->highScore();
    MoveBackAllBlocks();
    {
        // The loss is stored whole at once, so a quit during the greying starts a fresh game
        // with the loss counted, never the lost board again.
        PrefsUtils::Transaction lost;
        m_Score->HandleLose();
        m_Spawner->HandleLose();
        m_Board->ClearSavedData();
        lost.Commit();
    }
    co_await WhenDone([&](auto done) { m_Board->HandleLose(done); });
    if (m_Ads) m_Ads->ShowInterstitial();
    if (losingScore != m_Score->highScore()) {
        m_GameOver->Show(losingScore, highscore);
        co_return;
    }
    // The game-over screen's dimming comes up as the celebration's fades.
    co_await WhenDone([&](auto done) {
        m_Highscore->Show(done, [over = m_GameOver, life = m_GameOver->GetLife()] {
            if (!life.expired()) over->DimBehind();
        });
    });
    m_GameOver->Show(losingScore, highscore);
}

void GameManager::Replay() {
    // Once lost, the game belongs to its lose sequence until the game-over screen's replay.
    if (m_State == GameState::Replaying || m_State == GameState::Lose) return;
    StartSequence(DoReplay());
}

engine::Sequence GameManager::DoReplay() {
    m_State = GameState::Replaying;
    ResetForNewGame();
    co_await WhenDone([&](auto done) { m_Board->Replay(done); });
    if (m_Sound) m_Sound->PlayStartGame();
    BeginNewGame();
}

void GameManager::ReplayAfterGameOver() {
    StartSequence(DoReplayAfterGameOver());
}

engine::Sequence GameManager::DoReplayAfterGameOver() {
    m_Board->ResetAllElements();
    ResetForNewGame();
    co_await NextFrame();
    BeginNewGame();
}

// The common start of both replays: tray and score emptied, and the store holding a new game
// from here on, board included, so that a quit before the first drop never brings back the old.
void GameManager::ResetForNewGame() {
    EndMovesUnderWay();
    CancelBombMode();
    // The new tray starts out of rotate mode; the button must too, or every drop would pay a turn.
    m_BoosterController->CancelBoosterRotate();
    PrefsUtils::Transaction fresh;
    m_Spawner->Reset();
    m_Score->Reset();
    m_Board->ClearSavedData();
    fresh.Commit();
}

void GameManager::EndMovesUnderWay() {
    m_Placement.Stop();
    m_Switch.Stop();
    m_Switching = false;
    if (m_FlyingBlock) {
        m_FlyingBlock->Reset();
        if (engine::Pool* pool = engine::Pool::Of(GetNode()))
            pool->Despawn(m_FlyingBlock->NodePtr());
    }
    m_FlyingBlock = nullptr;
    m_Board->UnhighlightAllElements();
    m_CheckingElements.clear();
    m_WillBreakElements.clear();
    m_BrokenLines = 0;
    m_PlacingBlock = false;
}

// The common end of both replays: touch back on, a fresh tray dealt, play resumes.
void GameManager::BeginNewGame() {
    m_Input->EnableTouch(true);
    m_CanPlaceBlock = true;
    m_PlacingBlock = false;
    m_Spawner->LoadSavedBlocks();
    m_Spawner->ShowBlocks();
    m_State = GameState::Playing;
    m_TaskState = TaskState::Idle;
}

void GameManager::ShowPausePopup() {
    if (m_State == GameState::Lose) return;
    m_PausePopup->Show();
}

void GameManager::ShowRating() {
    if (m_Sound) m_Sound->PlayClick();
    Links::Open(Links::StorePage());
}

void GameManager::CleanBoard() {
    m_Board->ResetAllElements();
}
