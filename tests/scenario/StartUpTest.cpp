/*
 * Runs the game from boot to the Playing state and checks what can be seen on the way: the loading
 * bar, the fade, focus changes, a damaged settings file and the layout for several screen shapes.
 * Most tests drive a GameFixture frame by frame; the damaged file test builds its own Runtime,
 * because the bad file must exist before Init. Times are read from the runtime's clock.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/Logger.h"

#include "board/Board.h"
#include "engine/Camera.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Store.h"
#include "screens/GUILoading.h"
#include "screens/GUITransition.h"
#include "support/GameFixture.h"

namespace {

// Finds the manager in the active scene, for the test that has no fixture. It dereferences the
// result, so call it only after Boot has succeeded.
GameManager& Game() {
    return *engine::SceneManager::Active()->FindComponent<GameManager>();
}

TEST(StartUp, ReachesPlayingWithAnEmptyBoardAndTheHeaderShown) {
    GameFixture g;
    ASSERT_EQ(g.Script("until-state Playing\nstate\n"), 0) << g.err.str();
    auto s = g.LastState();
    EXPECT_EQ(s["state"], "Playing");
    EXPECT_EQ(s["task"], "Idle");
    // The row count is asserted first, so the loop below cannot pass on an empty list.
    ASSERT_EQ(s["board"].size(), 10u);
    for (const auto& row : s["board"])
        EXPECT_EQ(row, "..........");
    EXPECT_TRUE(s["screens"]["header"]["visible"]);
    EXPECT_FALSE(s["screens"]["loading"]["visible"]);
    EXPECT_TRUE(s["input"]["canTouch"]);
}

TEST(StartUp, BarPassesItsMarksInOrderAndTheFadeStartsHalfASecondAfterTheEnd) {
    GameFixture g;
    const float thresholds[] = {0.1f, 0.8f, 1.f};
    std::vector<double> marks;  // when the bar first reaches each threshold
    double fade = -1;
    float last = 0;
    // The limit of 600 frames makes a start-up that hangs fail the checks below instead of looping
    // forever.
    for (int i = 0; i < 600 && g.game().state() != GameState::Playing; ++i) {
        g.Frame();
        const float p = g.game().loading().Progress();
        EXPECT_GE(p, last) << "the bar never goes back";
        last = p;
        // A loop and not a single test, since one frame may carry the bar past two thresholds. The
        // size is checked first so that thresholds is not read past its end, and the small
        // tolerance absorbs float rounding.
        while (marks.size() < 3 && p >= thresholds[marks.size()] - 1e-5f)
            marks.push_back(g.runtime->Clock().Now());
        // Keeps only the first frame with the shadow image enabled. If none comes, fade stays at
        // -1 and the half-second check fails.
        if (fade < 0 && g.game().m_Transition->m_ShadowImage->enabled)
            fade = g.runtime->Clock().Now();
    }
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_LT(marks[0], marks[1]);
    EXPECT_LT(marks[1], marks[2]);
    EXPECT_NEAR(fade - marks[2], 0.5, 1e-6);
    EXPECT_EQ(g.game().state(), GameState::Playing);
}

TEST(StartUp, FocusLostDuringStartUpWritesNothing) {
    GameFixture g;
    g.Frames(20);
    // The focus change has to fall within start-up, or the comparison of entries would not test
    // it.
    ASSERT_EQ(g.game().state(), GameState::StartUp);
    const auto before = g.runtime->Store().Entries();
    g.runtime->SetFocus(false);
    g.runtime->SetFocus(true);
    EXPECT_EQ(g.runtime->Store().Entries(), before);
    ASSERT_TRUE(g.RunUntil(GameState::Playing));
}

TEST(StartUp, PausedGameRunsNoFrames) {
    GameFixture g;
    g.Frames(5);
    const auto frame = g.runtime->Clock().FrameCount();
    g.runtime->SetFocus(false);
    // These calls are made without focus and must not move the frame count; the game must still
    // reach Playing once focus returns.
    g.Frames(100);
    EXPECT_EQ(g.runtime->Clock().FrameCount(), frame);
    g.runtime->SetFocus(true);
    ASSERT_TRUE(g.RunUntil(GameState::Playing));
}

TEST(StartUp, DamagedSettingsFileDoesNotStopTheGame) {
    // mkdtemp replaces the X characters in place, so this must be a writable array, and it holds
    // the real path afterwards.
    char folder[] = "/tmp/tenfold-damaged-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string db = std::string(folder) + "/settings.db";
    {
        // The inner scope closes the stream, so the text is written out before Init runs.
        std::ofstream f(db, std::ios::binary);
        f << "this is not a database, it is a note";
    }
    // Takes away lines captured earlier, so that the search below sees those logged from here on.
    Logger::TakeCapturedLines();
    Options o;
    o.headless = true;
    o.dataDir = folder;
    Runtime runtime(o);
    std::string error;
    ASSERT_TRUE(runtime.Init(error) && runtime.Boot(error)) << error;
    for (int i = 0; i < 600 && Game().state() != GameState::Playing; ++i)
        runtime.Frame(1.f / 60.f);
    EXPECT_EQ(Game().state(), GameState::Playing);
    bool logged = false;
    // Any line naming the file's path will do; the wording is left open.
    for (const auto& line : Logger::TakeCapturedLines())
        logged |= line.find(db) != std::string::npos;
    EXPECT_TRUE(logged);
    // The store must still accept a value and give it back despite the unreadable file.
    runtime.Store().SetInt("prefs_high_score", 5);
    EXPECT_EQ(runtime.Store().GetInt("prefs_high_score"), 5);
    std::filesystem::remove_all(folder);
}

// A screen size in pixels and the layout expected for it.
struct LayoutCase {
    int width, height;
    bool tall;
    float headerY, bonusY, trayY, ortho;
};

// GoogleTest finds this by argument type and uses it to show the parameter in failure messages.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}
class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, FollowsTheScreenShape) {
    const LayoutCase c = GetParam();
    GameFixture g(c.width, c.height);
    g.Frame();
    GameManager& gm = g.game();
    // The border counts as tall: 720 / 1440 is exactly 0.5, while 450 / 800 is 0.5625 and is not.
    EXPECT_EQ(gm.IsTallLayout(), c.tall);
    EXPECT_FLOAT_EQ(gm.m_HeaderRectTransform->anchoredPosition.y, c.headerY);
    // The board's height is the same for each shape; the header, bonus group and tray move.
    EXPECT_FLOAT_EQ(gm.m_BoardTransform->localPosition.y, 0.9f);
    EXPECT_FLOAT_EQ(gm.m_BonusGroupTransform->localPosition.y, c.bonusY);
    EXPECT_FLOAT_EQ(gm.m_BlockGroupTransform->localPosition.y, c.trayY);
    // The two tall cases share their positions but not their camera size, 11.08 against 11.75.
    EXPECT_FLOAT_EQ(gm.m_Camera->orthographicSize, c.ortho);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Layout,
    ::testing::Values(LayoutCase{450, 800, false, -15, -5.11f, -7.55f, 10.3f},    // 16:9
                      LayoutCase{720, 1440, true, -80, -5.43f, -8.18f, 11.08f},   // exactly 0.5
                      LayoutCase{720, 1560, true, -80, -5.43f, -8.18f, 11.75f},   // 19.5:9
                      LayoutCase{768, 1024, false, -15, -5.11f, -7.55f, 10.3f}),  // 4:3
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, hence the plain x, as in
        // 450x800.
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

TEST(StartUp, ResolutionIsSevenHundredTwentyWide) {
    GameFixture g(720, 1440);
    g.Frame();
    EXPECT_EQ(engine::Screen::ResolutionWidth(), 720);
    EXPECT_EQ(engine::Screen::ResolutionHeight(), 1440);
}

}  // namespace
