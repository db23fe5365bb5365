// The booster actions of the game controller: the buttons under the board, the rotate turn
// settled after each drop, and the offers of one more booster for a video.
#include "game/GameManager.h"

#include "blocks/BlockSpawner.h"
#include "boosters/BoosterController.h"
#include "engine/Completion.h"
#include "sound/SoundManager.h"

using engine::WhenDone;

void GameManager::SelectBoosterRotate() {
    SoundManager::Instance().PlayClick();
    // Leaving rotate mode after turning a piece spends the turn; leaving it untouched is free.
    if (m_BoosterController->enabledRotate() && m_Spawner->CheckIfUserRotatedBlocks()) {
        m_BoosterController->HandleJustUsedRotatedBlock();
        m_Spawner->UpdateRotateStateOfAllBlocks();
    }
    m_BoosterController->SelectBoosterRotate();
    if (m_BoosterController->enabledRotate())
        m_Spawner->EnableRotate();
    else
        m_Spawner->DisableRotate();
    // The tutorial's hint is drawn again here once the tutorial is built.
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
    SoundManager::Instance().PlayClick();
    // A drop or a switch in flight owns the tray until it has tested it for room.
    if (m_PlacingBlock || m_Switching || !m_BoosterController->IsAvailableSwitchTurn()) return;
    m_BoosterController->UseBoosterSwitch();
    StartSequence(DoSwitchBlocks());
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
    SoundManager::Instance().PlayClick();
    // The bomb piece arrives with the bomb booster.
}

void GameManager::ShowRotateRewardedVideoPopup() {
    SoundManager::Instance().PlayClick();
    m_BoosterController->ShowRewardedVideoPopup(BoosterType::ROTATE);
}

void GameManager::ShowSwitchRewardedVideoPopup() {
    SoundManager::Instance().PlayClick();
    m_BoosterController->ShowRewardedVideoPopup(BoosterType::SWITCH);
}

void GameManager::ShowBombRewardedVideoPopup() {
    SoundManager::Instance().PlayClick();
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
