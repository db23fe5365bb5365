#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/FingerDriver.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "engine/BoxCollider2D.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "foundation/SceneNames.h"
#include "screens/GUIGameOver.h"
#include "screens/GUILoading.h"
#include "screens/GUITransition.h"
#include "support/GameFixture.h"

namespace {

// The game controller's sequences wait on the board, the tray, the screens and the pieces through
// callbacks those objects keep. Each case stops the controller's sequences while one such wait
// is under way, as a replay, a quit or a torn-down scene would, and lets the other object finish
// and call back late. Nothing of the stopped sequence may be reached (ASan tells when it is), and
// nothing after its wait may happen.
struct StoppedWait {
    std::string name;
    // Gets the game to the wait; true once the controller is waiting there.
    std::function<bool(GameFixture&)> reach;
    // What the stopped sequence would have done next, had it gone on.
    std::function<bool(GameFixture&)> wentOn;
};
void PrintTo(const StoppedWait& w, std::ostream* os) {
    *os << w.name;
}

bool Playing(GameFixture& g) {
    return g.game().state() == GameState::Playing;
}

bool StartPlaying(GameFixture& g) {
    return g.Script("prefs-set prefs_shown_tutorial int 1\nuntil-state Playing\nseconds 1\n") == 0;
}

bool FramesUntil(GameFixture& g, const std::function<bool()>& there, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
        if (there()) return true;
        g.Frame();
    }
    return false;
}

// Drops the piece of slot 0 with its first cell on a middle cell.
bool DropFirstPiece(GameFixture& g) {
    const auto* area =
        engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), Tags::SELECTION_AREAS[0]);
    if (!area) return false;
    FingerDriver finger(7, g.game().spawner(), 0,
                        g.game().board().GetElement(4, 4)->WorldPosition(), 0.5f);
    finger.Press(area->WorldCenter());
    g.Frame();
    for (FingerDriver::Progress p = finger.Next(); p != FingerDriver::Progress::Arrived;
         p = finger.Next()) {
        if (p == FingerDriver::Progress::Lost) return false;
        g.Frame();
    }
    g.Frame();
    finger.Release();
    g.Frame();  // at rest over its cells, the piece lands at once
    g.Frame();  // and the placement waits for it to settle to its board size
    return g.game().placingBlock();
}

const StoppedWait kWaits[] = {
    {"StartUpOnTheBoardAndTheTray",
     [](GameFixture& g) {
         g.Frame();  // the start-up begins in the controller's first update
         return !g.game().board().IsConfigured();
     },
     Playing},
    {"StartUpOnTheLoadingBar",
     [](GameFixture& g) {
         return FramesUntil(g, [&] { return g.game().loading().Progress() > 0.81f; }) &&
                g.game().loading().Progress() < 0.99f;
     },
     Playing},
    {"StartUpOnTheTransition",
     [](GameFixture& g) {
         return FramesUntil(g, [&] { return g.game().m_Transition->m_ShadowImage->enabled; });
     },
     Playing},
    {"PlacementOnThePieceSettling",
     [](GameFixture& g) { return StartPlaying(g) && DropFirstPiece(g); },
     // The drop is made at once; only the sequence that goes on draws the cell filled.
     [](GameFixture& g) {
         return g.game().board().GetElement(4, 4)->state() == GridElementState::FILLED;
     }},
    {"LoseOnTheGreying",
     [](GameFixture& g) {
         if (!StartPlaying(g)) return false;
         g.game().Lose();
         g.Frame();
         return g.game().state() == GameState::Lose;
     },
     [](GameFixture& g) { return g.game().guiGameOver().IsVisible(); }},
    {"ReplayOnTheWipe",
     [](GameFixture& g) {
         if (!StartPlaying(g)) return false;
         g.game().Replay();  // the wipe calls back in the next frame
         return g.game().state() == GameState::Replaying;
     },
     Playing},
};

struct GameStoppedMidWait : ::testing::TestWithParam<StoppedWait> {};

TEST_P(GameStoppedMidWait, LateCallbackReachesNothingOfTheStoppedSequence) {
    GameFixture g;
    ASSERT_TRUE(GetParam().reach(g)) << "the game never reached the wait";
    engine::SceneManager::Active()->Sequences().StopAllOf(&g.game());
    g.Frames(300);  // the other object finishes and calls back
    EXPECT_FALSE(GetParam().wentOn(g));
}

INSTANTIATE_TEST_SUITE_P(EachWait, GameStoppedMidWait, ::testing::ValuesIn(kWaits),
                         [](const auto& info) { return info.param.name; });

}  // namespace
