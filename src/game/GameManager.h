#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "blocks/BlockAngle.h"
#include "engine/Sequence.h"
#include "foundation/BaseBehaviour.h"
#include "game/GameState.h"
#include "game/TutorialData.h"
#include "rules/Grid.h"

namespace engine {
class Camera;
class Node;
class RectTransform;
}  // namespace engine
class Board;
class BlockSpawner;
class PlayerInput;
class GUILoading;
class TutorialController;
class ScoreController;
class GUIMenu;
class GUIGameOver;
class GUIContinue;
class GUIHighscore;
class GUIPausePopup;
class GUITransition;
class GUINotice;
class BoosterController;
class BombHighlightTargetHandler;
class GridElementTypeConfigures;
class GridElement;
class Block;
class BlockBomb;
struct GridElementTypeData;
class SoundManager;
class AdsController;

// Sequences a game from start-up to loss and replay. It alone starts the long operations.
class GameManager : public BaseBehaviour {
public:
    // Set in the scene.
    SoundManager* m_Sound = nullptr;
    AdsController* m_Ads = nullptr;
    Board* m_Board = nullptr;
    BlockSpawner* m_Spawner = nullptr;
    PlayerInput* m_Input = nullptr;
    GUILoading* m_Loading = nullptr;
    TutorialController* m_Tutorial = nullptr;
    ScoreController* m_Score = nullptr;
    GUIMenu* m_Menu = nullptr;
    GUIGameOver* m_GameOver = nullptr;
    GUIContinue* m_Continue = nullptr;
    GUIHighscore* m_Highscore = nullptr;
    GUIPausePopup* m_PausePopup = nullptr;
    engine::Camera* m_Camera = nullptr;
    GUITransition* m_Transition = nullptr;
    GUINotice* m_Notice = nullptr;
    engine::RectTransform* m_HeaderRectTransform = nullptr;
    engine::Node* m_BoardTransform = nullptr;
    engine::Node* m_BonusGroupTransform = nullptr;
    engine::Node* m_BlockGroupTransform = nullptr;
    BoosterController* m_BoosterController = nullptr;
    BombHighlightTargetHandler* m_BombHighlightTargetHandler = nullptr;
    const GridElementTypeConfigures* m_GridElementTypeConfigures = nullptr;
    std::string m_BreakEffectTemplate;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool focused) override;

    void Lose();
    void Replay();
    void ReplayAfterGameOver();
    void ShowPausePopup();
    void ShowRating();
    void CleanBoard();
    void ShakeCamera(int brokenLines);
    // Drag and place.
    // `mouse`: held by the mouse, which hides nothing, rather than a finger.
    void SelectBlock(int index, engine::Vec3 worldPos, bool mouse = false);
    void MoveBlock(int index, engine::Vec3 worldPos);
    void UnselectBlock(int index, engine::Vec3 worldPos, bool hasCanceled);
    void HandleMovingBlock(Block& block, engine::Vec3 worldPos);
    // The preview of a drop from where the held piece stands; again each frame it moves.
    void UpdateCheckingElements(Block& block);
    void HighlightCheckingElements(const GridElementTypeData& typeData);
    void UnhighlightCheckingElements();
    void MoveBackBlock(int index);
    void MoveBackAllBlocks();
    engine::Sequence DoPlaceBlock(int index);
    bool CheckAvailableSpaceForBlocks();
    // No tray piece fits: the continue offer when a video is ready, or the end of the game.
    engine::Sequence HandleOutOfRoom();
    std::vector<GridElement*> GetGridCellGotStarByBlock(Block& block);

    // Booster actions in play.
    void SelectBoosterRotate();
    void SelectBoosterSwitch();
    void SelectBoosterBomb();
    void ShowRotateRewardedVideoPopup();
    void ShowSwitchRewardedVideoPopup();
    void ShowBombRewardedVideoPopup();
    void ConfirmPlacedRotatedBlock(int index, BlockAngle angle);
    // The bomb, driven through slot 1 while bomb mode is on.
    void HandleMovingBomb(BlockBomb& bomb, engine::Vec3 worldPos);
    // The target from where the bomb stands; again each frame it moves while held.
    void UpdateBombTarget(const BlockBomb& bomb);
    void HandlePlacedBomb(bool hasCanceled = false);
    // Bomb mode off, the bomb put away unspent: a new game never starts with it on.
    void CancelBombMode();
    static constexpr int BOMB_SCORE = rules::BOMB_POINTS;
    void RewardRotateByWatchingVideo();
    void RewardSwitchByWatchingVideo();
    void RewardBombByWatchingVideo();
    void OnChestPressed();

    engine::Sequence DoReplayAfterGameOver();

    // The tutorial: the next scripted board, or the end of the tutorial once none is left.
    void HandleTutorial();
    // The hint for the tutorial's piece: drag it, or turn it first.
    void ShowTutorialAnimation(Block& block);
    // The rectangle round the target cells, in world units.
    engine::Rect GetTutorialTargetUnitRect() const;
    // Pixels of a screen 720 wide that `unit` world units span.
    float UnitToPixel(float unit) const;
    const TutorialData* currentTutorialData() const {
        return m_CurrentTutorialData ? &*m_CurrentTutorialData : nullptr;
    }
    int tutorialBoard() const { return m_TutorialBoard; }

    GameState state() const { return m_State; }
    TaskState taskState() const { return m_TaskState; }
    bool placingBlock() const { return m_PlacingBlock; }
    bool canPlaceBlock() const { return m_CanPlaceBlock; }
    int brokenLines() const { return m_BrokenLines; }
    const std::vector<GridElement*>& checkingElements() const { return m_CheckingElements; }
    const std::vector<GridElement*>& willBreakElements() const { return m_WillBreakElements; }
    const std::vector<GridElement*>& affectedElementsByBomb() const {
        return m_AffectedElementsByBomb;
    }
    Board& board() const { return *m_Board; }
    BlockSpawner& spawner() const { return *m_Spawner; }
    GUIMenu& header() const { return *m_Menu; }
    GUIGameOver& guiGameOver() const { return *m_GameOver; }
    ScoreController& scoreController() const { return *m_Score; }
    BoosterController& pBoosterController() const { return *m_BoosterController; }
    const GridElementTypeConfigures& gridElementTypeConfigures() const {
        return *m_GridElementTypeConfigures;
    }
    const std::string& breakEffectTemplate() const { return m_BreakEffectTemplate; }
    GUIPausePopup& pausePopup() const { return *m_PausePopup; }
    PlayerInput& input() const { return *m_Input; }
    GUILoading& loading() const { return *m_Loading; }
    bool IsTallLayout() const;

private:
    void ApplyLayout();
    void StartUp();
    void LoseGame();
    engine::Sequence DoStartUp();
    engine::Sequence DoLoseGame();
    engine::Sequence DoReplay();
    void ResetForNewGame();
    // A new game ends the last one's moves under way: its drop, its switch.
    void EndMovesUnderWay();
    void TellIfSavingIsOff();
    void BeginNewGame();
    bool IsRewardedVideoReady() const;
    void LoseForNoRoom();
    engine::Sequence DoSwitchBlocks();
    // A board the tutorial cannot be played on: its middle piece does not match its targets.
    bool IsPlayableTutorial(const TutorialData& data) const;
    // The filled cells of the 5 x 5 area round `centre`, clipped to the board, x then y, and the
    // points a bomb there earns.
    int CollectAffectedElementsByBomb(const GridElement& centre);
    // In rotate mode, a turn made since the last one was paid costs one now.
    void ChargeTurnedPieces();

    GameState m_State = GameState::StartUp;
    TaskState m_TaskState = TaskState::Idle;
    std::vector<GridElement*> m_CheckingElements;
    // The board cells under the held piece's cells, made once and reused.
    std::vector<GridCoordinate> m_CheckingCoordinates;
    std::vector<GridElement*> m_WillBreakElements;
    int m_BrokenLines = 0;
    bool m_CanPlaceBlock = false;
    bool m_PlacingBlock = false;
    // From the switch button until the new tray has been tested for room.
    bool m_Switching = false;
    engine::SequenceHandle m_Placement;
    engine::SequenceHandle m_Switch;
    // The piece of a drop on its way to the board, which the drop has already made: a new game
    // takes it off the screen.
    Block* m_FlyingBlock = nullptr;
    std::optional<TutorialData> m_CurrentTutorialData;
    // Which tutorial board is up, from 1 in the order they are played; 0 when none is.
    int m_TutorialBoard = 0;
    std::vector<GridElement*> m_AffectedElementsByBomb;
    float m_LaidOutAspect = -1;
};
