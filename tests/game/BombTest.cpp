// The bomb as a player uses it: armed from its button, dragged from the middle slot, and let go
// over the board or away from it.
#include <gtest/gtest.h>

#include <string>

#include "blocks/Block.h"
#include "blocks/BlockBomb.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "board/GridElement.h"
#include "boosters/BoosterController.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "foundation/SceneNames.h"
#include "score/ScoreController.h"
#include "support/GameFixture.h"

namespace {

// Runs each test on a freshly started game with the tutorial marked as shown. Tests act through
// script commands and then inspect the live objects or the last printed state.
struct Bomb : ::testing::Test, GameFixture {
    // The preference is set before waiting for play to begin. EXPECT is used because ASSERT
    // returns from the function, which a constructor does not allow.
    Bomb() {
        EXPECT_EQ(Script("prefs-set prefs_shown_tutorial int 1\nuntil-state Playing\nseconds 1\n"),
                  0)
            << err.str();
    }
    // A failed ASSERT here leaves only this helper; the calling test carries on with the failure
    // recorded.
    void Run(const std::string& script) { ASSERT_EQ(Script(script), 0) << err.str(); }
    BoosterController& boosters() { return game().pBoosterController(); }
    BlockSpawner& tray() { return game().spawner(); }
    Board& board() { return game().board(); }
    // Writes the cell directly instead of dropping a piece, so the tests can set up a board
    // without using the tray.
    void Fill(int x, int y, bool star = false) {
        GridElement* e = board().GetElement(x, y);
        e->FillWithData(*game().gridElementTypeConfigures().GetDataByType(GridElementType::Wood));
        if (star) e->FillStar();
    }
    bool Filled(int x, int y) { return board().GetElement(x, y)->typeData() != nullptr; }
    int FilledCount() {
        int n = 0;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                n += Filled(x, y);
        // Each Filled result adds 0 or 1, so a full board gives 100.
        return n;
    }
    // The camera shakes running now; stopping them ends them where they stand.
    int Shakes() {
        // The count comes from killing the tweens on the camera's node, so reading it changes the
        // scene: a second call straight after would not find the same shakes again. Call it before
        // enough frames pass for them to finish.
        return engine::SceneManager::Active()->Tweens().Kill(&game().m_Camera->GetNode());
    }
    // The button is a toggle, so call this only while the bomb is away; a press with it out puts
    // it back. The half second lets the change play out before the checks.
    void Arm() {
        Run("press-tag \"Use Bomb\"\nseconds 0.5\n");
        ASSERT_TRUE(boosters().enabledBomb());
        ASSERT_NE(tray().GetBlockBomb(), nullptr);
    }
};

TEST_F(Bomb, ArmingPutsTheBombInTheMiddleSlotAndCancellingSpendsNothing) {
    // Kept from before arming, to show that the same piece object stays in the slot while the bomb
    // is out.
    Block* middle = tray().GetBlock(1);
    Arm();
    EXPECT_EQ(tray().GetBlock(1), middle) << "the middle piece only steps aside";
    // The piece is hidden by shrinking it to nothing, not by removing it; cancelling grows it back
    // to 0.5.
    EXPECT_FLOAT_EQ(middle->GetNode().localScale.x, 0);
    Run("press-tag \"Use Bomb\"\nseconds 0.5\n");
    EXPECT_FALSE(boosters().enabledBomb());
    EXPECT_EQ(tray().GetBlockBomb(), nullptr);
    EXPECT_EQ(boosters().bombRemainingCount(), 1);
    EXPECT_FLOAT_EQ(middle->GetNode().localScale.x, 0.5f) << "back at its tray size";
}

TEST_F(Bomb, InBombModeTheOuterSlotsTakeNoDragAndTheOtherBoostersNoPress) {
    Arm();
    const engine::Vec3 home = tray().GetBlock(0)->GetNode().Position();
    // Tries a full drag of the left piece to the world's origin, with ten frames in which it would
    // have followed the finger.
    Run("touch-down-tag \"Selection Area 1\"\ntouch-move 0 0\nframes 10\ntouch-up\nframes 5\n");
    EXPECT_EQ(tray().GetBlock(0)->GetNode().Position(), home);
    // The lookup gives null for a button whose collider is disabled, which is how a blocked press
    // shows here.
    EXPECT_EQ(engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), Tags::USE_SWITCH),
              nullptr)
        << "disabled";
    EXPECT_EQ(engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), Tags::USE_ROTATE),
              nullptr)
        << "disabled";
    EXPECT_NE(engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), Tags::USE_BOMB),
              nullptr)
        << "puts the bomb away";
}

TEST_F(Bomb, OneFilledCellScoresFourHundredWithTwoShakes) {
    Fill(5, 5);
    Fill(9, 9);  // outside the area
    Arm();
    Run("drag 1 4 4\n");
    EXPECT_EQ(game().scoreController().currentScore(), GameManager::BOMB_SCORE);
    // Read straight after the drag, while the shakes still run. A hit gives two, where an empty
    // area gives one.
    EXPECT_EQ(Shakes(), 2);
    EXPECT_FALSE(Filled(5, 5));
    EXPECT_TRUE(Filled(9, 9));
    EXPECT_EQ(boosters().bombRemainingCount(), 0);
    // LastState holds what the latest state command printed, so a new one is needed to see the
    // saved count.
    Run("state\n");
    EXPECT_EQ(LastState()["prefs"]["prefs_bomb_count"], 0);
    EXPECT_FALSE(boosters().enabledBomb());
    EXPECT_EQ(game().state(), GameState::Playing);
}

TEST_F(Bomb, TheCameraComesBackExactlyWhereItStoodAfterEachBomb) {
    const engine::Vec3 rest = game().m_Camera->GetNode().localPosition;
    // The game starts with one bomb, and the loop below uses two.
    boosters().RewardBombByWatchingVideo();
    for (int cell : {4, 6}) {
        Fill(cell, cell);
        Arm();
        // The extra second lets the shakes finish, so the position is read with the camera at
        // rest. Any drift left by the first bomb would show in the second round too.
        Run("drag 1 " + std::to_string(cell) + " " + std::to_string(cell) + "\nseconds 1\n");
        ASSERT_FALSE(Filled(cell, cell));
        EXPECT_EQ(game().m_Camera->GetNode().localPosition, rest) << "after the bomb on " << cell;
    }
}

TEST_F(Bomb, ACornerBombHitsAtMostNineCells) {
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            Fill(x, y);
    Arm();
    Run("drag 1 0 0\n");
    // The drag to (0, 0) clears x 0 to 2 and y 0 to 2, which leaves 91 of the 100 cells.
    EXPECT_EQ(FilledCount(), 100 - 9);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            EXPECT_FALSE(Filled(x, y)) << x << "," << y;
    // The score is flat: nine cells earn the same as the single cell in the earlier test.
    EXPECT_EQ(game().scoreController().currentScore(), GameManager::BOMB_SCORE);
    EXPECT_EQ(game().state(), GameState::Playing) << "a bomb never ends the game";
}

TEST_F(Bomb, AnEmptyAreaCostsABombAndScoresNothingWithOneShake) {
    Arm();
    Run("drag 1 5 5\n");
    EXPECT_EQ(game().scoreController().currentScore(), 0);
    EXPECT_EQ(Shakes(), 1);
    // Dropping on the board is what spends the bomb, whether or not it hits anything.
    EXPECT_EQ(boosters().bombRemainingCount(), 0);
}

TEST_F(Bomb, AStarCellHitSendsItsStarToTheBar) {
    Fill(5, 5, true);
    Arm();
    // Two seconds pass before the state is read, to leave time for the star's flight.
    Run("drag 1 5 5\nseconds 2\nstate\n");
    EXPECT_EQ(LastState()["chest"]["stars"], 1);
}

TEST_F(Bomb, LetGoOffTheBoardItFliesBackAndSnapsOnItsSlotWithNothingSpent) {
    Arm();
    // The reference stays usable after the release because a bomb let go off the board is not
    // spent.
    const BlockBomb& bomb = *tray().GetBlockBomb();
    Run("touch-down-tag \"Selection Area 2\"\ntouch-move 4 -9\nframes 20\ntouch-up\n");
    const engine::Vec3 slot = bomb.originalPosition();
    engine::Vec3 before = bomb.GetNode().Position();
    // Makes sure there is a real flight to watch; a bomb released next to its slot could snap at
    // once and prove nothing.
    ASSERT_GT((before - slot).Magnitude(), 2);
    bool snapped = false;
    // The cap of 120 frames, two seconds, keeps a bomb that never arrives from looping forever;
    // the check after the loop then fails.
    for (int i = 0; i < 120 && !snapped; ++i) {
        Frame();
        const engine::Vec3 now = bomb.GetNode().Position();
        if (now == slot) {
            snapped = true;
            // Limits the squared distance left one frame before the snap, so a jump home from far
            // away fails.
            EXPECT_LE((before - slot).SqrMagnitude(), BlockBomb::SNAP_BACK_SQR_DISTANCE + 1.1f);
        } else {
            // At 60 frames a second, 60 units a second is 1 unit a frame.
            EXPECT_NEAR((now - before).Magnitude(), 1.f, 1e-3f) << "60 units a second";
        }
        before = now;
    }
    EXPECT_TRUE(snapped);
    EXPECT_EQ(boosters().bombRemainingCount(), 1);
    EXPECT_TRUE(boosters().enabledBomb()) << "the bomb waits for another try";
}

TEST_F(Bomb, AQuitWithTheBombOutKeepsTheWholeTrayAndComesBackWithoutIt) {
    // The id is kept as a string, since it must be compared with the tray that comes back after
    // the restart.
    const std::string middle = tray().GetBlock(1)->Id();
    Arm();
    Run("focus lost\nrestart\nuntil-state Playing\nseconds 1\nstate\n");
    const auto s = LastState();
    EXPECT_EQ(s["tray"][1]["id"], middle);
    EXPECT_FALSE(s["boosters"]["bombMode"]);
    EXPECT_EQ(s["boosters"]["bomb"], 1);
    EXPECT_FLOAT_EQ(tray().GetBlock(1)->GetNode().localScale.x, 0.5f);
}

TEST_F(Bomb, ArmingInRotateModeLeavesItAndPaysATurnMade) {
    // The tap in rotate mode turns the left piece once, and the 40 frames let the turn finish
    // before the bomb is armed.
    Run("press-tag \"Use Rotate\"\ntouch-down-tag \"Selection Area 1\"\ntouch-up\nframes 40\n");
    Arm();
    EXPECT_FALSE(boosters().enabledRotate());
    EXPECT_FALSE(tray().enabledRotate());
    EXPECT_EQ(boosters().rotateRemainingCount(), 2);
}

TEST_F(Bomb, TheFocusComingBackLeavesThePiecesAsideWhileTheBombIsOut) {
    Arm();
    // Regaining focus must not bring the pieces back to tray size, so all three slots are checked
    // for a scale of 0.
    Run("focus lost\nfocus gained\nseconds 0.5\n");
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_FLOAT_EQ(tray().GetBlock(slot)->GetNode().localScale.x, 0) << slot;
    EXPECT_TRUE(boosters().enabledBomb());
}

TEST_F(Bomb, ANewGameNeverStartsInBombMode) {
    Arm();
    // Replays with the bomb still out; the count of 1 afterwards shows that it was not spent.
    game().Replay();
    Run("seconds 3\n");
    EXPECT_FALSE(boosters().enabledBomb());
    EXPECT_EQ(tray().GetBlockBomb(), nullptr);
    EXPECT_EQ(boosters().bombRemainingCount(), 1);
    for (int slot = 0; slot < 3; ++slot)
        ASSERT_NE(tray().GetBlock(slot), nullptr);
}

}  // namespace
