// The booster actions of the game controller: the buttons under the board, the rotate turn
// settled after each drop, and the offers of one more booster for a video.
#include "game/GameManager.h"

#include "blocks/Block.h"
#include "blocks/BlockBomb.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "board/GridElement.h"
#include "boosters/BombHighlightTargetHandler.h"
#include "boosters/BoosterController.h"
#include "engine/Camera.h"
#include "engine/Completion.h"
#include "engine/Node.h"
#include "engine/Tweening.h"
#include "foundation/Logger.h"
#include "score/ScoreController.h"
#include "sound/SoundManager.h"

using engine::Vec3;
using engine::WhenDone;

void GameManager::ChargeTurnedPieces() {
    if (!m_BoosterController->enabledRotate() || !m_Spawner->CheckIfUserRotatedBlocks()) return;
    m_BoosterController->HandleJustUsedRotatedBlock();
    // The last turn ends the mode, in the tray as at the button.
    if (!m_BoosterController->enabledRotate()) m_Spawner->DisableRotate();
    m_Spawner->UpdateRotateStateOfAllBlocks();
}

void GameManager::SelectBoosterRotate() {
    if (m_Sound) m_Sound->PlayClick();
    // Leaving rotate mode after turning a piece spends the turn; leaving it untouched is free.
    ChargeTurnedPieces();
    m_BoosterController->SelectBoosterRotate();
    if (m_BoosterController->enabledRotate())
        m_Spawner->EnableRotate();
    else
        m_Spawner->DisableRotate();
    if (m_CurrentTutorialData)
        if (Block* middle = m_Spawner->GetBlock(1)) ShowTutorialAnimation(*middle);
}

void GameManager::ConfirmPlacedRotatedBlock(int index, BlockAngle angle) {
    (void)index;
    (void)angle;
    if (!m_BoosterController->enabledRotate()) {
        m_Spawner->DisableRotate();
        return;
    }
    // A drop in rotate mode spends a turn, whether or not the piece was turned.
    m_BoosterController->HandleJustUsedRotatedBlock();
    if (!m_BoosterController->enabledRotate()) m_Spawner->DisableRotate();
    m_Spawner->UpdateRotateStateOfAllBlocks();
}

void GameManager::SelectBoosterSwitch() {
    if (m_Sound) m_Sound->PlayClick();
    // A drop or a switch in flight owns the tray until it has tested it for room.
    if (m_PlacingBlock || m_Switching || !m_BoosterController->IsAvailableSwitchTurn()) return;
    // The new tray starts its turns afresh: a turn already made on the old one is paid first.
    ChargeTurnedPieces();
    m_BoosterController->UseBoosterSwitch();
    m_Switch = StartSequence(DoSwitchBlocks());
}

engine::Sequence GameManager::DoSwitchBlocks() {
    m_Switching = true;
    co_await WhenDone([&](auto done) { m_Spawner->SwitchBlocks(done); });
    m_Switching = false;
    // A switch can deal a tray that fits nowhere: the game then takes the road of a last drop
    // with no room, rather than standing stuck for good.
    if (CheckAvailableSpaceForBlocks()) co_return;
    m_PlacingBlock = true;
    co_await HandleOutOfRoom();
}

void GameManager::SelectBoosterBomb() {
    if (m_Sound) m_Sound->PlayClick();
    if (m_BoosterController->enabledBomb()) {
        // Put away unspent.
        m_BoosterController->CancelBoosterBomb();
        m_Spawner->CancelBoosterBomb();
    } else if (m_BoosterController->IsAvailableBombTurn()) {
        // The rotate button goes off with the bomb out, so rotate mode is left first, a turn
        // made in it paid as at the button.
        if (m_BoosterController->enabledRotate()) {
            ChargeTurnedPieces();
            m_BoosterController->CancelBoosterRotate();
            m_Spawner->DisableRotate();
        }
        m_BoosterController->UseBoosterBomb();
        m_Spawner->UseBoosterBomb();
    }
}

void GameManager::CancelBombMode() {
    if (!m_BoosterController->enabledBomb()) return;
    m_BombHighlightTargetHandler->Hide();
    m_BoosterController->CancelBoosterBomb();
    m_Spawner->CancelBoosterBomb();
}

int GameManager::CollectAffectedElementsByBomb(const GridElement& centre) {
    m_AffectedElementsByBomb.clear();
    const rules::BombOutcome bomb = rules::Bomb({m_Board->FilledBits(), 0}, centre.coordinate());
    for (const GridCoordinate& c : bomb.cells)
        m_AffectedElementsByBomb.push_back(m_Board->GetElement(c.x, c.y));
    return bomb.points;
}

void GameManager::HandleMovingBomb(BlockBomb& bomb, Vec3 worldPos) {
    bomb.HandleMoving(worldPos);
    UpdateBombTarget(bomb);
}

void GameManager::UpdateBombTarget(const BlockBomb& bomb) {
    if (m_PlacingBlock) return;
    m_Board->UnhighlightAllElements();
    m_AffectedElementsByBomb.clear();
    // Off the board the marker keeps what it last showed.
    const GridElement* centre = m_Board->GetElementByWorldPosition(bomb.GetNode().Position());
    if (!centre) return;
    CollectAffectedElementsByBomb(*centre);
    const Vec3 at = centre->WorldPosition();
    m_BombHighlightTargetHandler->Highlight(m_AffectedElementsByBomb,
                                            {at.x - 2.5f, at.y - 2.5f, 5, 5});
}

void GameManager::HandlePlacedBomb(bool hasCanceled) {
    m_BombHighlightTargetHandler->Hide();
    BlockBomb* bomb = m_Spawner->GetBlockBomb();
    if (!bomb) {
        Logger::e("Error when placing bomb. Can't find bomb in blockSpawner");
        return;
    }
    bomb->HandleRelease();
    m_Board->UnhighlightAllElements();
    m_AffectedElementsByBomb.clear();
    const Vec3 bombPos = bomb->GetNode().Position();
    // A touch taken away (a second finger, the app leaving) puts nothing off: the bomb flies
    // back unspent, as when it is let go off the board.
    const GridElement* centre = hasCanceled ? nullptr : m_Board->GetElementByWorldPosition(bombPos);
    if (!centre) {
        if (m_Sound) m_Sound->PlayPlacedFailed();
        bomb->MoveBack();
        return;
    }
    if (m_Sound) m_Sound->PlayBomb();
    if (m_Camera) engine::ShakePosition(m_Camera->GetNode(), 0.3f, {0.1f, 0.1f, 0}, 20, 0, true);
    if (const int points = CollectAffectedElementsByBomb(*centre); points > 0) {
        m_Score->AddScore(points);
        if (m_Camera)
            engine::ShakePosition(m_Camera->GetNode(), 0.3f, {0.13f, 0.13f, 0}, 30, 0, true);
        std::vector<Vec3> stars;
        stars.reserve(3);
        for (GridElement* e : m_AffectedElementsByBomb) {
            if (e->containStar()) stars.push_back(e->WorldPosition());
            e->BreakByBomb(bombPos);
        }
        m_BoosterController->CountStars(static_cast<int>(stars.size()));
        if (!stars.empty()) m_BoosterController->CollectStars(stars);
    }
    bomb->Explode();
    if (m_BoosterController->enabledBomb()) {
        m_BoosterController->ConfirmUsedBomb();
        m_Spawner->CancelBoosterBomb();
    }
    // For the pieces' look only: a bomb never ends the game.
    CheckAvailableSpaceForBlocks();
}

void GameManager::ShowRotateRewardedVideoPopup() {
    if (m_Sound) m_Sound->PlayClick();
    m_BoosterController->ShowRewardedVideoPopup(BoosterType::ROTATE);
}

void GameManager::ShowSwitchRewardedVideoPopup() {
    if (m_Sound) m_Sound->PlayClick();
    m_BoosterController->ShowRewardedVideoPopup(BoosterType::SWITCH);
}

void GameManager::ShowBombRewardedVideoPopup() {
    if (m_Sound) m_Sound->PlayClick();
    m_BoosterController->ShowRewardedVideoPopup(BoosterType::BOMB);
}

void GameManager::RewardRotateByWatchingVideo() {
    m_BoosterController->RewardRotateByWatchingVideo();
}

void GameManager::RewardSwitchByWatchingVideo() {
    m_BoosterController->RewardSwitchByWatchingVideo();
}

void GameManager::RewardBombByWatchingVideo() {
    m_BoosterController->RewardBombByWatchingVideo();
}

void GameManager::OnChestPressed() {
    m_BoosterController->OnChestPressed();
}
