#include "app/Autoplay.h"

#include <array>
#include <string>

#include "app/PlainRules.h"
#include "app/Runtime.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "game/GameManager.h"
#include "score/ScoreController.h"

// The soak's disturbances: the focus going and the app quit in the middle of a game, and the
// checks that the game comes back as it was left.

Autoplay::Disturbance Autoplay::PickDisturbance() {
    const int focus = m_Settings.focusLossPerMille, restart = m_Settings.restartPerMille;
    if (focus <= 0 && restart <= 0) return Disturbance::None;
    const int r = m_DisturbRandom.Range(0, 1000);
    if (r < focus) return r % 2 ? Disturbance::FocusDuringDrag : Disturbance::FocusDuringPlacement;
    if (r < focus + restart) {
        switch (r % 3) {
            case 0:
                return Disturbance::RestartBetween;
            case 1:
                return Disturbance::RestartDuringDrag;
            default:
                return Disturbance::RestartDuringPlacement;
        }
    }
    return Disturbance::None;
}

Autoplay::Disturbance Autoplay::PickBombDisturbance() {
    const int rate = m_Settings.focusLossPerMille + m_Settings.restartPerMille;
    if (rate <= 0) return Disturbance::None;
    // Bombs are few: one in four is disturbed, one in two where drops are often, each of the
    // four roads alike.
    const int r = m_DisturbRandom.Range(0, 16);
    if (r >= (rate >= 125 ? 8 : 4)) return Disturbance::None;
    switch (r % 4) {
        case 0:
            return Disturbance::FocusWhileBombHeld;
        case 1:
            return Disturbance::RestartWhileBombHeld;
        case 2:
            return Disturbance::FocusDuringExplosion;
        default:
            return Disturbance::RestartDuringExplosion;
    }
}

const char* Autoplay::Explain(Disturbance disturbance) {
    switch (disturbance) {
        case Disturbance::FocusDuringDrag:
            return " (the focus went during the drag)";
        case Disturbance::FocusDuringPlacement:
            return " (the focus went during the placement)";
        case Disturbance::RestartBetween:
            return " (after a quit)";
        case Disturbance::RestartDuringDrag:
            return " (after a quit during the drag)";
        case Disturbance::RestartDuringPlacement:
            return " (after a quit during the placement)";
        case Disturbance::FocusDuringSwitch:
            return " (the focus went during a switch)";
        case Disturbance::RestartDuringSwitch:
            return " (after a quit during a switch)";
        case Disturbance::FocusWhileBombHeld:
            return " (the focus went while the bomb was held)";
        case Disturbance::RestartWhileBombHeld:
            return " (after a quit while the bomb was held)";
        case Disturbance::FocusDuringExplosion:
            return " (the focus went during the explosion)";
        case Disturbance::RestartDuringExplosion:
            return " (after a quit during the explosion)";
        case Disturbance::None:
            break;
    }
    return "";
}

int Autoplay::DragDisturbanceFrame(Disturbance disturbance) {
    const bool duringDrag = disturbance == Disturbance::FocusDuringDrag ||
                            disturbance == Disturbance::RestartDuringDrag;
    return duringDrag ? m_DisturbRandom.Range(1, 15) : -1;
}

int Autoplay::PlacementDisturbanceFrame(Disturbance disturbance) {
    const bool duringPlacement = disturbance == Disturbance::FocusDuringPlacement ||
                                 disturbance == Disturbance::RestartDuringPlacement;
    return duringPlacement ? m_DisturbRandom.Range(0, 25) : -1;
}

void Autoplay::DisturbDrag(Disturbance disturbance) {
    if (disturbance == Disturbance::FocusDuringDrag)
        LoseFocusFor(1 + m_DisturbRandom.Range(0, 30));
    else
        RestartMidGame(false);
}

bool Autoplay::DisturbPlacement(Disturbance disturbance, const PlannedMove& move,
                                const DropStart& start) {
    if (disturbance == Disturbance::RestartDuringPlacement) {
        if (RestartMidGame(false, false)) CheckPlacementResumed(move, start);
        return true;
    }
    LoseFocusFor(1 + m_DisturbRandom.Range(0, 30));
    return false;
}

bool Autoplay::DisturbSwitch(Disturbance disturbance) {
    if (disturbance == Disturbance::FocusDuringSwitch) {
        ++m_Totals.switchFocusLosses;
        LoseFocusFor(1 + m_DisturbRandom.Range(0, 30));
        return true;
    }
    ++m_Totals.switchRestarts;
    // The switch was paid for at the press: whatever tray comes back, the count stays spent.
    RestartMidGame(true);
    return false;
}

void Autoplay::LoseFocusFor(int frames) {
    ++m_Totals.focusLosses;
    if (m_RotateMode) ++m_Totals.rotateModeFocusLosses;
    // A drop under way pays for the tray's turns itself.
    const bool playing = Game() && Game()->state() == GameState::Playing && !Game()->placingBlock();
    if (playing) PayTurnMade();
    const BoosterCounts before = GameCounts();
    m_Runtime.SetFocus(false);
    for (int i = 0; i < frames; ++i)
        Step();
    m_Runtime.SetFocus(true);
    // Game time stands still while the focus is away: nothing may be spent or given meanwhile,
    // but a turn made in rotate mode is paid as the game saves.
    if (GameCounts() != before || playing) CheckBoosters("the focus went away");
}

bool Autoplay::RestartMidGame(bool checkResume, bool checkBoosters) {
    ++m_Totals.restarts;
    if (m_RotateMode) ++m_Totals.rotateModeRestarts;
    // What the player left, to be found again when the game comes back.
    BoardRows rows{};
    int score = 0;
    struct Piece {
        std::string id;
        BlockAngle angle = BlockAngle::ANGLE_0;
        size_t stars = 0;
    };
    std::array<Piece, BlockSpawner::SLOT_COUNT> tray{};
    if (checkResume) {
        const GameManager& gm = *Game();
        rows = ReadBoard();
        score = gm.scoreController().currentScore();
        for (int i = 0; i < BlockSpawner::SLOT_COUNT; ++i)
            if (const Block* b = gm.spawner().GetBlock(i))
                tray[static_cast<size_t>(i)] = {b->Id(), b->blockAngle(),
                                                b->starCoordinates().size()};
    }
    // The quit's save pays for a turn made in rotate mode.
    if (Game() && Game()->state() == GameState::Playing && !Game()->placingBlock()) PayTurnMade();
    std::string error;
    if (!m_Runtime.Restart(error)) return Fault("restart: " + error);
    // Rotate mode is not stored, so the game comes back out of it, any turn made kept unpaid.
    ForgetUnstored();
    if (!WaitForPlay(false)) return false;
    if (checkBoosters) CheckBoosters("a restarted game");
    if (!checkResume) return true;
    const GameManager& gm = *Game();
    if (ReadBoard() != rows) Fault("a restarted game did not bring its board back");
    if (gm.scoreController().currentScore() != score)
        Fault("a restarted game resumed with the score " +
              std::to_string(gm.scoreController().currentScore()) + ", not " +
              std::to_string(score));
    for (int i = 0; i < BlockSpawner::SLOT_COUNT; ++i) {
        const Block* b = gm.spawner().GetBlock(i);
        const Piece& p = tray[static_cast<size_t>(i)];
        if (p.id.empty()) continue;  // an empty slot may come back dealt
        if (!b || b->Id() != p.id || b->blockAngle() != p.angle ||
            b->starCoordinates().size() != p.stars)
            Fault("a restarted game did not bring tray slot " + std::to_string(i) + " back");
    }
    return true;
}

void Autoplay::CheckPlacementResumed(const PlannedMove& move, const DropStart& start) {
    // The player quit while the piece flew in: the game must come back either with the drop
    // made or with the drop never made, never with a part of it.
    const GameManager& gm = *Game();
    const BoardRows rows = ReadBoard();
    const int score = gm.scoreController().currentScore();
    const Block* inSlot = gm.spawner().GetBlock(move.slot);
    const bool pieceBack = inSlot && inSlot->Id() == start.id;
    const PlainResult plain = PlainDrop(start.rows, move);
    const int scoreAfter = start.score + plain.points;
    if (rows == plain.after && score == scoreAfter) {
        // The drop was made in full: in rotate mode it spent its turn.
        if (start.inRotateMode) Spend(Booster::Rotate);
        CheckBoosters("a quit during a placement that came back made");
        return;
    }
    if (rows == start.rows && score == start.score && pieceBack) {
        CheckBoosters("a quit during a placement that came back unmade");
        return;
    }
    CheckBoosters("a quit during a placement");
    Fault(std::string("a quit during a placement came back with ") +
          (rows == start.rows    ? "the board before the drop"
           : rows == plain.after ? "the board after the drop"
                                 : "another board") +
          ", the score " + std::to_string(score) + " (" + std::to_string(start.score) +
          " before the drop, " + std::to_string(scoreAfter) + " after it) and " +
          (pieceBack ? "the piece back in its slot" : "the piece gone"));
}
