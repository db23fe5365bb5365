// The tutorial's side of the game controller: which scripted board is up, the window over its
// targets and the hint for its piece.
#include "game/GameManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "blocks/Block.h"
#include "blocks/BlockAngle.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "board/GridElement.h"
#include "boosters/BoosterController.h"
#include "boosters/ButtonBooster.h"
#include "engine/Camera.h"
#include "engine/Node.h"
#include "foundation/Consts.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"
#include "game/TutorialController.h"
#include "rules/BoardSave.h"
#include "rules/Room.h"

using engine::Vec3;

namespace {

// Whether the board's saved form, read as the board reads it, fills one of the targets.
bool FillsATarget(const nlohmann::ordered_json& board, const std::vector<GridCoordinate>& targets) {
    for (const rules::SavedCell& cell : rules::ReadBoard(board).cells)
        if (std::find(targets.begin(), targets.end(), cell.at) != targets.end()) return true;
    return false;
}

}  // namespace

bool GameManager::IsPlayableTutorial(const TutorialData& data) const {
    // The middle piece is the one the hand points at: at one of its angles it must lie exactly
    // on the targets, which the board leaves empty. A turn is what the hint then asks for.
    const auto blocks = data.blockData->find("blocks");
    if (blocks == data.blockData->end() || !blocks->is_array() || blocks->size() < 2) return false;
    const auto& middle = (*blocks)[1];
    if (!middle.is_object() || !middle.contains("id") || !middle["id"].is_string()) return false;
    const BlockSpawnRule* rule = m_Spawner->GetSpawnRuleById(middle["id"].get<std::string>());
    if (!rule || FillsATarget(*data.boardData, data.targetPositions)) return false;
    for (BlockAngle angle : kAllBlockAngles)
        if (rules::CanCoverExactly(rule->GetChildrenCoordinatesByAngle(angle),
                                   data.targetPositions))
            return true;
    return false;
}

void GameManager::HandleTutorial() {
    if (PrefsUtils::GetInt(Consts::PREFS_SHOWN_TUTORIAL, 0) == 1) return;
    for (;;) {
        m_CurrentTutorialData = m_Tutorial->GetTutorial();
        if (!m_CurrentTutorialData || IsPlayableTutorial(*m_CurrentTutorialData)) break;
        Logger::e("Tutorial: skipped a board whose middle piece cannot cover its targets");
    }
    // Rotate mode ends with the board it was asked for; the drop in it has paid its turn.
    if (m_BoosterController->enabledRotate()) {
        m_BoosterController->CancelBoosterRotate();
        m_Spawner->DisableRotate();
    }
    if (!m_CurrentTutorialData) {
        m_TutorialBoard = 0;
        m_Tutorial->Hide();
        m_Tutorial->SetCaption("");
        PrefsUtils::SetInt(Consts::PREFS_SHOWN_TUTORIAL, 1);
        PrefsUtils::Save();
        m_BoosterController->EnableAllRotate();
        return;
    }
    ++m_TutorialBoard;
    m_BoosterController->DisableAllRotate();
    m_Board->LoadBoardDataByJsonNode(*m_CurrentTutorialData->boardData);
    m_Spawner->LoadBlocksByJsonNode(*m_CurrentTutorialData->blockData);
    m_Spawner->ShowBlocks();
    m_CheckingElements.clear();
    m_WillBreakElements.clear();
    const engine::Rect r = GetTutorialTargetUnitRect();
    m_Tutorial->Show({r.x + r.width / 2, r.y + r.height / 2}, UnitToPixel(r.width),
                     UnitToPixel(r.height));
    m_Tutorial->SetCaption(m_CurrentTutorialData->caption);
    if (Block* middle = m_Spawner->GetBlock(1)) ShowTutorialAnimation(*middle);
}

void GameManager::ShowTutorialAnimation(Block& block) {
    if (!m_CurrentTutorialData) return;
    // A piece that would fit by a target but not on the targets must be turned first.
    const auto& targets = m_CurrentTutorialData->targetPositions;
    const bool fits = m_Board->CheckIfBlockFitSlots(block.relativeGridCoordinates(), targets) &&
                      rules::CanCoverExactly(block.relativeGridCoordinates(), targets);
    if (fits)
        block.Activate();
    else
        block.Deactivate();
    // The booster buttons are off through the tutorial; the rotate button takes touches only
    // while the hint asks for it, or the hint could never be followed.
    ButtonBooster* rotate = m_BoosterController->_boosterRotateButton;
    const bool tapRotate = !fits && !m_BoosterController->enabledRotate();
    if (rotate) {
        if (tapRotate)
            rotate->Enable();
        else
            rotate->Disable();
    }
    if (fits)
        m_Tutorial->AnimateMovingHand(m_Spawner->GetTutorialBlockWorldPosition());
    else if (tapRotate)
        m_Tutorial->AnimatePressingHand(m_BoosterController->GetButtonRotatePosition().xy());
    else if (const engine::Node* slot = m_Spawner->spawningPositions()[1])
        m_Tutorial->AnimatePressingHand(slot->Position().xy());
}

// Needs m_CurrentTutorialData to be set, as it is read unchecked.
engine::Rect GameManager::GetTutorialTargetUnitRect() const {
    const auto& targets = m_CurrentTutorialData->targetPositions;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    // The first cell found seeds the bounds; growing them from 0 would pull the origin into the
    // rectangle.
    bool first = true;
    for (const GridCoordinate& t : targets) {
        const GridElement* cell = m_Board->GetElement(t.x, t.y);
        if (!cell) continue;
        const Vec3 q = cell->WorldPosition();
        if (first) {
            // Positions are cell centres, hence the half unit each way: centres at x 1 and 3 span
            // 0.5 to 3.5, a width of 3.
            minX = q.x - 0.5f, maxX = q.x + 0.5f, minY = q.y - 0.5f, maxY = q.y + 0.5f;
            first = false;
            continue;
        }
        minX = std::min(minX, q.x - 0.5f);
        maxX = std::max(maxX, q.x + 0.5f);
        minY = std::min(minY, q.y - 0.5f);
        maxY = std::max(maxY, q.y + 0.5f);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

float GameManager::UnitToPixel(float unit) const {
    if (!m_Camera || m_Camera->orthographicSize <= 0) return unit;
    // 720 / aspect is the screen height in pixels, and orthographicSize is half the visible height
    // in units. With aspect 0.5 and size 10, one unit is 1440 * 0.5 / 10 = 72 pixels.
    return 720.f / m_Camera->Aspect() * 0.5f * unit / m_Camera->orthographicSize;
}
