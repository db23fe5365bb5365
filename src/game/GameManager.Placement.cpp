// The drag-and-place pipeline of the game controller: what happens while a finger holds a tray
// piece, and the placement sequence that runs when it is dropped on a legal spot.
#include "game/GameManager.h"

#include <algorithm>
#include <array>
#include <memory>

#include "ads/AdsController.h"
#include "blocks/Block.h"
#include "blocks/BlockBomb.h"
#include "blocks/BlockSpawnRule.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "boosters/BoosterController.h"
#include "engine/Camera.h"
#include "engine/Completion.h"
#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/Tweening.h"
#include "game/PlayerInput.h"
#include "game/TutorialController.h"
#include "rules/Room.h"
#include "score/ScoreController.h"
#include "screens/GUIContinue.h"
#include "sound/SoundManager.h"

using engine::Seconds;
using engine::Vec3;
using engine::WhenDone;

void GameManager::SelectBlock(int index, Vec3 worldPos, bool mouse) {
    if (m_BoosterController->enabledBomb()) {
        if (BlockBomb* bomb = m_Spawner->GetBlockBomb(); bomb && index == 1)
            bomb->HandleSelected(worldPos,
                                 mouse ? BlockBomb::MOUSE_OFFSET_Y : BlockBomb::FINGER_OFFSET_Y);
        return;
    }
    Block* block = m_Spawner->GetBlock(index);
    if (!block) return;
    if (m_Sound) m_Sound->PlayChooseBlock();
    block->HandleSelected(worldPos, mouse ? Block::MOUSE_OFFSET_Y : Block::FINGER_OFFSET_Y);
    if (m_CurrentTutorialData) m_Tutorial->HideHand();
}

void GameManager::MoveBlock(int index, Vec3 worldPos) {
    if (m_BoosterController->enabledBomb()) {
        if (BlockBomb* bomb = m_Spawner->GetBlockBomb(); bomb && index == 1)
            HandleMovingBomb(*bomb, worldPos);
        return;
    }
    if (Block* block = m_Spawner->GetBlock(index)) HandleMovingBlock(*block, worldPos);
}

void GameManager::HandleMovingBlock(Block& block, Vec3 worldPos) {
    block.HandleMoving(worldPos);
    UpdateCheckingElements(block);
}

void GameManager::UpdateCheckingElements(Block& block) {
    // A piece may be dragged while the last placement finishes, but it previews nothing; nor does
    // a piece lifted by a press that has not moved, which is a tap.
    if (m_PlacingBlock || !block.handMoving()) return;
    m_Board->UnhighlightAllElements();
    m_CheckingElements.clear();
    m_WillBreakElements.clear();
    // One board cell per piece cell, in the piece's order: the drop pairs them to place stars.
    m_CheckingCoordinates.clear();
    bool overBoard = false, allOver = true;
    for (const engine::Node* cell : block.elements()) {
        const GridElement* e = m_Board->GetElementByWorldPosition(cell->Position());
        overBoard |= e != nullptr;
        allOver &= e != nullptr;
        if (e) m_CheckingCoordinates.push_back(e->coordinate());
    }
    if (!allOver || !rules::FitsAt(m_Board->FilledBits(), m_CheckingCoordinates)) {
        m_CanPlaceBlock = false;
        block.ShowRefused(overBoard);
        return;
    }
    for (const GridCoordinate& c : m_CheckingCoordinates)
        m_CheckingElements.push_back(m_Board->GetElement(c.x, c.y));
    HighlightCheckingElements(block.typeData());
    // A tutorial board accepts only its target cells; they stay lit either way.
    if (m_CurrentTutorialData &&
        !rules::CoversExactly(m_CheckingCoordinates, m_CurrentTutorialData->targetPositions)) {
        m_CanPlaceBlock = false;
        block.ShowRefused(true);
        return;
    }
    block.ShowRefused(false);
    const auto& breaking =
        m_Board->HandleBreakingElements(m_CheckingElements, block.typeData(), m_BrokenLines);
    m_WillBreakElements.insert(m_WillBreakElements.end(), breaking.begin(), breaking.end());
    m_CanPlaceBlock = true;
}

void GameManager::HighlightCheckingElements(const GridElementTypeData& typeData) {
    for (GridElement* e : m_CheckingElements)
        e->Highlight(typeData);
}

void GameManager::UnhighlightCheckingElements() {
    for (GridElement* e : m_CheckingElements)
        e->Unhighlight();
}

void GameManager::UnselectBlock(int index, Vec3 worldPos, bool hasCanceled) {
    (void)worldPos;
    if (m_BoosterController->enabledBomb()) {
        if (index == 1) HandlePlacedBomb(hasCanceled);
        return;
    }
    Block* block = m_Spawner->GetBlock(index);
    if (!block) return;
    const bool moved = block->handMoving();
    block->HandleRelease();
    if (!moved || !m_CanPlaceBlock || m_PlacingBlock || hasCanceled || m_CheckingElements.empty()) {
        if (m_Sound) m_Sound->PlayPlacedFailed();
        UnhighlightCheckingElements();
        block->RefuseThenMoveBack();
        m_CheckingElements.clear();
        m_BrokenLines = 0;
        if (m_CurrentTutorialData) ShowTutorialAnimation(*block);
        return;
    }
    m_CanPlaceBlock = false;
    m_PlacingBlock = true;
    m_Placement = StartSequence(DoPlaceBlock(index));
    if (m_CurrentTutorialData) m_Tutorial->Hide();
}

void GameManager::MoveBackBlock(int index) {
    // The spawner itself is tested here, so a call made before there is one does nothing.
    Block* block = m_Spawner ? m_Spawner->GetBlock(index) : nullptr;
    if (!block) return;
    UnhighlightCheckingElements();
    block->MoveBack();
    // A running placement keeps the line count of its drop until it ends.
    if (m_PlacingBlock) return;
    m_CheckingElements.clear();
    m_BrokenLines = 0;
}

void GameManager::MoveBackAllBlocks() {
    MoveBackBlock(0);
    MoveBackBlock(1);
    MoveBackBlock(2);
}

std::vector<GridElement*> GameManager::GetGridCellGotStarByBlock(Block& block) {
    std::vector<GridElement*> cells;
    // Only a full preview pairs every piece cell with the board cell under it.
    if (m_CheckingElements.size() != block.elements().size()) return cells;
    // Index i means the same cell in both lists: a star on piece cell 2 goes to
    // m_CheckingElements[2].
    for (size_t i = 0; i < m_CheckingElements.size(); ++i)
        if (block.IsStarCell(i)) cells.push_back(m_CheckingElements[i]);
    return cells;
}

engine::Sequence GameManager::DoPlaceBlock(int index) {
    Block* block = m_Spawner->GetBlock(index);
    m_Spawner->RemoveBlock(index);
    m_FlyingBlock = block;
    // The cells keep a pointer to their type, so it must be the configured entry, which lives as
    // long as the scene, not a copy held by the piece or by this sequence.
    const GridElementTypeData& typeData =
        *m_GridElementTypeConfigures->GetDataByType(block->typeData().type);
    const std::vector<GridElement*> gotStarElements = GetGridCellGotStarByBlock(*block);
    const std::vector<GridElement*> localCheckingElements = m_CheckingElements;
    m_CheckingElements.clear();
    for (GridElement* e : localCheckingElements)
        e->Unhighlight();
    m_Input->EnableTouch(false);

    // The drop is made at once, by the rules: the board, the score, the boosters and the tray are
    // the game after it, so that a save from now on stores it whole. What follows only shows it.
    std::vector<GridCoordinate> covered;
    covered.reserve(localCheckingElements.size());
    for (const GridElement* e : localCheckingElements)
        covered.push_back(e->coordinate());
    rules::Bits pieceStars = 0;
    for (const GridElement* e : gotStarElements)
        pieceStars |= rules::CellBit(e->coordinate());
    const rules::Grid before = m_Board->Model();
    const rules::DropOutcome drop = rules::Drop(before, covered, pieceStars);
    const int lines = drop.cleared.count;
    if (m_Sound) {
        if (lines > 0)
            m_Sound->PlayBreakSingleBlock();
        else
            m_Sound->PlayPlacedBlock();
    }
    for (GridElement* e : localCheckingElements)
        e->SetContent(&typeData, (pieceStars & rules::CellBit(e->coordinate())) != 0);
    std::vector<GridElement*> breaking;
    breaking.reserve(static_cast<size_t>(drop.cleared.cells.count));
    std::vector<Vec3> stars;
    stars.reserve(3);
    for (const GridCoordinate& c : drop.cleared.cells) {
        GridElement* e = m_Board->GetElement(c.x, c.y);
        if ((before.stars | pieceStars) & rules::CellBit(c)) stars.push_back(e->WorldPosition());
        e->SetContent(nullptr, false);
        breaking.push_back(e);
    }
    m_Score->AddDropScore(drop.cells, lines);
    m_BoosterController->CountStars(drop.stars);
    ConfirmPlacedRotatedBlock(index, block->blockAngle());
    // A tutorial board's tray is its own, and the next board brings the next one.
    const bool dealt = !m_CurrentTutorialData && m_Spawner->CheckIfShouldBeSpawnMore();
    if (dealt) m_Spawner->DealBlocks();

    // The piece's cells land exactly on the covered cells.
    const Vec3 targetPos = localCheckingElements.front()->WorldPosition() -
                           block->elements().front()->Position() + block->GetNode().Position();
    co_await WhenDone([&](auto done) { block->PlaceBlock(targetPos, done); });
    co_await WhenDone([&](auto done) { block->ScaleWithChildren(1, 1, 0.1f, done); });

    for (GridElement* e : localCheckingElements)
        e->ShowContent();
    m_Input->EnableTouch(true);
    block->Reset();
    m_FlyingBlock = nullptr;
    if (engine::Pool* pool = engine::Pool::Of(GetNode())) pool->Despawn(block->NodePtr());
    if (dealt) m_Spawner->ShowDealtBlocks();

    if (breaking.empty()) {
        co_await Seconds(0.1);
    } else {
        m_Score->ShowScoreText(lines, targetPos, typeData.type);
        m_Score->AddHighlightText(lines, targetPos);
        ShakeCamera(lines);
        for (GridElement* e : breaking)
            e->ShowBreak();
        if (!stars.empty()) m_BoosterController->CollectStars(stars);
        co_await Seconds(0.2);
        co_await Seconds(0.1);
    }
    m_WillBreakElements.clear();
    m_BrokenLines = 0;

    if (m_CurrentTutorialData) {
        HandleTutorial();
        if (m_CurrentTutorialData) {
            m_PlacingBlock = false;
            co_return;
        }
        // The last board is done: play goes on from it with a tray dealt now.
        if (m_Spawner->CheckIfShouldBeSpawnMore()) m_Spawner->SpawnAndShowBlocks();
    }
    if (CheckAvailableSpaceForBlocks()) {
        m_PlacingBlock = false;
        // A piece held still through the tail previews where it stands, as if it had moved.
        for (int i = 0; i < 3; ++i)
            if (Block* held = m_Spawner->GetBlock(i); held && held->held())
                UpdateCheckingElements(*held);
    } else {
        co_await HandleOutOfRoom();
    }
    HandleTutorial();
}

engine::Sequence GameManager::HandleOutOfRoom() {
    // With no video to offer, the game is lost at once and the continue screen is not shown.
    if (!IsRewardedVideoReady()) {
        LoseForNoRoom();
        co_return;
    }
    m_Input->EnableTouch(false);
    // Shared, as the screen keeps the callback: its answer may outlive this sequence.
    auto rewarded = std::make_shared<bool>(false);
    co_await WhenDone([&](auto done) {
        // The answer is stored before done() resumes the sequence, which reads it right after the
        // wait.
        m_Continue->Show(m_Score->currentScore(), [rewarded, done](bool answer) {
            *rewarded = answer;
            done();
        });
    });
    if (*rewarded) {
        m_Spawner->SpawnAndShow3SingleBlocksWithStar();
        m_PlacingBlock = false;
        m_Input->EnableTouch(true);
    } else {
        LoseForNoRoom();
    }
}

bool GameManager::IsRewardedVideoReady() const {
    return m_Ads && m_Ads->CheckRewardBasedVideo();
}

void GameManager::LoseForNoRoom() {
    Lose();
    // Set after Lose, so these two input states hold whatever Lose did to them.
    m_Input->EnableEventSystem(true);
    m_Input->EnableTouch(false);
}

bool GameManager::CheckAvailableSpaceForBlocks() {
    std::array<rules::PieceShapes, BlockSpawner::SLOT_COUNT> tray;
    for (int i = 0; i < BlockSpawner::SLOT_COUNT; ++i) {
        const Block* block = m_Spawner->GetBlock(i);
        if (!block) continue;
        rules::PieceShapes& shapes = tray[static_cast<size_t>(i)];
        shapes.turns[static_cast<size_t>(shapes.count++)] = block->relativeGridCoordinates();
        if (const BlockSpawnRule* rule = m_Spawner->GetSpawnRuleById(block->Id()))
            for (BlockAngle angle : kAllBlockAngles)
                if (angle != block->blockAngle())
                    shapes.turns[static_cast<size_t>(shapes.count++)] =
                        rule->GetChildrenCoordinatesByAngle(angle);
    }
    const rules::Room room =
        rules::RoomFor(m_Board->FilledBits(), tray, m_BoosterController->IsAvailableRotateTurn());
    for (int i = 0; i < BlockSpawner::SLOT_COUNT; ++i)
        if (Block* block = m_Spawner->GetBlock(i))
            room.fits[static_cast<size_t>(i)] ? block->Activate() : block->Deactivate();
    // Every piece greyed, yet the game goes on: only a turn saves it, and the player is told.
    // A tutorial board's hint says so itself.
    m_BoosterController->ShowTurnNeeded(room.onlyByATurn && !m_CurrentTutorialData);
    return room.goesOn;
}

void GameManager::ShakeCamera(int brokenLines) {
    // One line or none gives no shake. Two lines shake by 0.1 with 20 vibrations, three by 0.115
    // with 25, and four or more by 0.13 with 30.
    if (brokenLines <= 1 || !m_Camera) return;
    const float s = brokenLines == 2 ? 0.1f : brokenLines == 3 ? 0.115f : 0.13f;
    const int v = brokenLines == 2 ? 20 : brokenLines == 3 ? 25 : 30;
    engine::ShakePosition(m_Camera->GetNode(), 0.3f, {s, s, 0}, v, 0, true);
}
