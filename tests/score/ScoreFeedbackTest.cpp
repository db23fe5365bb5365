// The floating score and the praise pictures: their timeline alone, then drops in the real game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Camera.h"
#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextRenderer.h"
#include "score/FloatingScore.h"
#include "score/HighlightText.h"
#include "score/ScoreController.h"
#include "support/GameFixture.h"
#include "support/TestWorld.h"

namespace {

// A pool in a bare scene with one template, so that the timeline can be stepped frame by frame
// with no game around it.
struct FloatingScoreTimeline : ::testing::Test {
    TestWorld world;
    engine::Pool* pool = nullptr;
    FloatingScoreTimeline() {
        pool = &world.Root().AddChild("Pool").AddComponent<engine::Pool>();
        // The text must be attached here, because Show writes the points and the colour through
        // that pointer.
        pool->Register("Score", [](engine::Node& parent) -> engine::Node& {
            engine::Node& n = parent.AddChild("Score");
            auto& score = n.AddComponent<FloatingScore>();
            score.m_ScoreText = &n.AddComponent<engine::TextRenderer>();
            return n;
        });
    }
    FloatingScore& Spawn(engine::Vec3 at) {
        return *pool->Spawn("Score", at)->GetComponent<FloatingScore>();
    }
};

// Frames are 1/60 s and the counts below add up from the call to Show: 20, 42, 71, 72, 84, 113 and
// 114, the last being 1.9 s. A change to one step shifts all the later ones.
TEST_F(FloatingScoreTimeline, PopsTiltsHopsAndFallsAwayInOnePointNineSeconds) {
    FloatingScore& score = Spawn({1, 2, 0});
    engine::Node& n = score.GetNode();
    engine::TextRenderer& text = *score.m_ScoreText;
    // A pooled object keeps what its last use left, so a half-transparent colour is planted to
    // prove that Show puts white back.
    text.color = engine::Color::Rgba8(255, 200, 0, 128);  // whatever a last use left
    score.Show(300, GridElementType::Wood);
    EXPECT_EQ(text.text, "+300");
    EXPECT_EQ(text.color, engine::Color::White());
    // Zero scale from the start keeps the text from flashing at full size before it pops up.
    EXPECT_EQ(n.localScale.x, 0);

    world.Frames(20);  // out-elastic overshoots on its way to 1
    EXPECT_GT(n.localScale.x, 1);
    world.Frames(22);  // 0.7 s
    EXPECT_FLOAT_EQ(n.localScale.x, 1);
    EXPECT_FLOAT_EQ(n.localScale.y, 1);
    world.Frames(29);  // 1.183 s: upright, in place, fully opaque
    EXPECT_EQ(n.localRotation, 0);
    EXPECT_FLOAT_EQ(n.Position().y, 2);
    EXPECT_FLOAT_EQ(text.color.a, 1);
    world.Frame();  // 1.2 s
    // The tilt is set in one step, not eased: 0 on frame 71 and 7 on frame 72.
    EXPECT_EQ(n.localRotation, 7);
    world.Frames(12);  // 1.4 s: the top of the hop, fading
    // The hop lifts the text 1.5 units from its starting y of 2, straight up, with x unchanged.
    EXPECT_NEAR(n.Position().y, 3.5f, 1e-4);
    EXPECT_FLOAT_EQ(n.Position().x, 1);
    EXPECT_LT(text.color.a, 1);
    EXPECT_GT(text.color.a, 0);
    world.Frames(29);  // 1.883 s, still falling
    // One frame before the end it must still be active, which together with the next check fixes
    // the length to the frame.
    EXPECT_TRUE(n.ActiveSelf());
    EXPECT_LT(n.Position().y, 0);
    world.Frame();  // 1.9 s: back in the pool, reset but for its tilt
    EXPECT_FALSE(n.ActiveSelf());
    EXPECT_EQ(pool->FreeCount("Score"), 1);
    EXPECT_TRUE(text.text.empty());
    EXPECT_FLOAT_EQ(text.color.a, 1);
    EXPECT_EQ(n.localScale.x, 0);
    // The tilt is left on the object in the pool. It is the next spawn that clears it, as the last
    // lines check.
    EXPECT_EQ(n.localRotation, 7);

    // The next spawn takes it, upright.
    EXPECT_EQ(&Spawn({0, 0, 0}), &score);
    EXPECT_EQ(n.localRotation, 0);
}

// The whole game, dropping a Corner3 (an L of five cells) on the corner cell (0, 0) of a board
// laid out to complete the given lines.
struct Drop : ::testing::Test {
    GameFixture g;

    // Fills the given rows and columns except where the piece will land, so that the drop itself
    // completes them. For row 0 alone, cells 0 to 2 stay free and the seven from 3 to 9 are
    // written.
    static std::string Board(const std::vector<int>& rows, const std::vector<int>& columns) {
        const std::set<std::pair<int, int>> piece = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}};
        // A set, because a row and a column share the cell where they cross and it must be written
        // only once.
        std::set<std::pair<int, int>> filled;
        for (int y : rows)
            for (int x = 0; x < 10; ++x)
                filled.insert({x, y});
        for (int x : columns)
            for (int y = 0; y < 10; ++y)
                filled.insert({x, y});
        nlohmann::json grid = nlohmann::json::array();
        for (const auto& [x, y] : filled)
            if (!piece.count({x, y})) grid.push_back({{"coordX", x}, {"coordY", y}, {"type", 1}});
        // Dumped without indentation, so the board stays on one line: the script it is pasted into
        // is read line by line.
        return nlohmann::json{{"grid", grid}}.dump();
    }
    // Seeds the saved board and tray before the game reaches Playing, with the tutorial marked as
    // shown, then drags the first tray piece to the corner. The state returned is the one taken
    // after the drag.
    nlohmann::json DropOn(const std::vector<int>& rows, const std::vector<int>& columns) {
        // The Corner3 must be first, as the drag takes slot 0. The two Singles fill the other
        // slots.
        const std::string tray =
            R"({"blocks":[{"id":"Corner3","type":1,"blockAngle":0},)"
            R"({"id":"Single","type":1,"blockAngle":0},{"id":"Single","type":1,"blockAngle":0}],)"
            R"("spawnedCount":3})";
        EXPECT_EQ(g.Script("prefs-set prefs_shown_tutorial int 1\n"
                           "prefs-set prefs_board_saved_data string " +
                           Board(rows, columns) + "\nprefs-set prefs_block_saved_data string " +
                           tray + "\nuntil-state Playing\nseconds 0.5\nstate\ndrag 0 0 0\nstate\n"),
                  0)
            << g.err.str();
        return g.LastState();
    }
    // The texts of the floating scores out of the pool.
    std::vector<std::string> FloatingTexts() {
        // Pooled objects stay in the scene's list while inactive, so the active check is what
        // tells scores on show from spares.
        std::vector<std::string> texts;
        for (const engine::Behaviour* b : engine::SceneManager::Active()->Behaviours())
            if (const auto* f = dynamic_cast<const FloatingScore*>(b);
                f && f->GetNode().ActiveInHierarchy())
                texts.push_back(f->m_ScoreText->text);
        return texts;
    }
    // Gives pointers and not copies, so that a test can follow one object and tell two of them
    // apart.
    std::vector<HighlightText*> Praise() {
        std::vector<HighlightText*> shown;
        for (engine::Behaviour* b : engine::SceneManager::Active()->Behaviours())
            if (auto* h = dynamic_cast<HighlightText*>(b); h && h->GetNode().ActiveInHierarchy())
                shown.push_back(h);
        return shown;
    }
};

// The points are those of the lines alone. The test adds the 5 for the piece's own cells.
struct Clear {
    const char* name;
    std::vector<int> rows, columns;
    int points;
    nlohmann::json praise;
    const char* voice;  // or null
};

void PrintTo(const Clear& c, std::ostream* os) {
    *os << c.name;
}

// Drop is already a Test, so only the parameter interface is added. Using TestWithParam would
// bring in a second Test base.
struct ByLines : Drop, ::testing::WithParamInterface<Clear> {};

TEST_P(ByLines, TheDropShowsItsPointsAndThePraiseAndVoiceForItsLines) {
    const Clear& c = GetParam();
    const nlohmann::json state = DropOn(c.rows, c.columns);
    // One line gives 5 + 100 = 105, while the floating text below reads only +100: the cells of
    // the piece count but are not announced.
    EXPECT_EQ(state["score"], 5 + c.points);
    EXPECT_EQ(FloatingTexts(), std::vector<std::string>{"+" + std::to_string(c.points)});
    EXPECT_EQ(state["screens"]["praise"], c.praise);
    const std::vector<std::string> sounds = state["sounds"];
    // All three voices are counted each time, so a wrong voice beside the right one fails too, as
    // does the right one played twice.
    for (const char* voice : {"PlayVoiceGood", "PlayVoiceGreat", "PlayVoicePerfect"})
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), voice),
                  c.voice && std::string(c.voice) == voice ? 1 : 0)
            << voice;
}

// The L closes all its lines in one drop: for FiveLines it fills the last gaps of rows 0 and 1 and
// of columns 0 to 2. OneLine spells out an empty JSON array, since bare braces would give null and
// not match.
INSTANTIATE_TEST_SUITE_P(
    Clears, ByLines,
    ::testing::Values(Clear{"OneLine", {0}, {}, 100, nlohmann::json::array(), nullptr},
                      Clear{"TwoLines", {0, 1}, {}, 300, {"Good"}, "PlayVoiceGood"},
                      Clear{"ThreeLines", {0}, {0, 1}, 600, {"Great"}, "PlayVoiceGreat"},
                      Clear{"FiveLines", {0, 1}, {0, 1, 2}, 1500, {"Perfect"}, "PlayVoicePerfect"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drop, ThePointsAndThePraiseStayOffTheScreensEdgesThePraiseBelowTheDrop) {
    DropOn({}, {});  // a quiet start, nothing cleared
    ScoreController& score = g.game().scoreController();
    // Both points lie beyond 3.5 units from the centre, one on each side, and are pulled back to
    // 3.5 and -3.5.
    for (const float x : {4.2f, -5.f}) {
        score.AddScoreText(2, {x, 1.25f, 0}, GridElementType::Wood);
        score.AddHighlightText(2, {x, 1.25f, 0});
        const float kept = x > 0 ? 3.5f : -3.5f;
        ASSERT_EQ(Praise().size(), 1u);
        const engine::Vec3 at = Praise().front()->GetNode().Position();
        EXPECT_FLOAT_EQ(at.x, kept) << x;
        // Only x is limited; the praise hangs 1.6 units lower than the drop, here at -0.35, so
        // that it does not cover the points.
        EXPECT_FLOAT_EQ(at.y, 1.25f - 1.6f) << x;
        for (const engine::Behaviour* b : engine::SceneManager::Active()->Behaviours())
            if (const auto* f = dynamic_cast<const FloatingScore*>(b);
                f && f->GetNode().ActiveInHierarchy()) {
                EXPECT_EQ(f->GetNode().Position(), engine::Vec3(kept, 1.25f, 0)) << x;
            }
        // Two seconds, longer than the 1.9 s timeline, so both objects are gone before the next
        // side is tried and a count of one still holds.
        g.Frames(120);
    }
}

TEST_F(Drop, TwoClearsWithinTheirTimelineEachHaveTheirOwnObjects) {
    DropOn({}, {});
    ScoreController& score = g.game().scoreController();
    const engine::Vec3 at{0, 0, 0};
    score.AddScoreText(2, at, GridElementType::Wood);
    score.AddHighlightText(2, at);
    const std::vector<HighlightText*> first = Praise();
    ASSERT_EQ(first.size(), 1u);
    // 72 frames are 1.2 s, the moment of the tilt. It marks the first object, so a second one
    // sharing its state would show up as tilted.
    g.Frames(72);  // the first has tilted
    ASSERT_EQ(first.front()->GetNode().localRotation, 7);
    score.AddScoreText(4, at, GridElementType::Wood);
    score.AddHighlightText(4, at);
    std::vector<HighlightText*> both = Praise();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(FloatingTexts().size(), 2u);
    // The order of the scene's list is not relied on: the second is whichever is not the first.
    HighlightText* second = both.front() == first.front() ? both.back() : both.front();
    EXPECT_EQ(second->GetNode().localRotation, 0);
    EXPECT_EQ(second->sprite(), score.m_PerfectSprite);
    EXPECT_EQ(first.front()->sprite(), score.m_GoodSprite);

    // 72 + 43 = 115 frames, one past the first object's 114, while the second has had only 43.
    g.Frames(43);  // the first's 1.9 s are over; the second goes on
    EXPECT_EQ(Praise(), std::vector<HighlightText*>{second});
    EXPECT_EQ(FloatingTexts(), std::vector<std::string>{"+1000"});
    // Brings the second to 115 frames as well, so it too has gone back to the pool.
    g.Frames(72);
    EXPECT_TRUE(Praise().empty());
    EXPECT_TRUE(FloatingTexts().empty());

    // Reused, a praise starts upright whatever tilt its last use left it with.
    score.AddHighlightText(3, at);
    ASSERT_EQ(Praise().size(), 1u);
    EXPECT_EQ(Praise().front()->GetNode().localRotation, 0);
    EXPECT_EQ(Praise().front()->GetNode().localScale.x, 0);
}

struct PhoneScreen {
    const char* name;
    int width, height;
    engine::Rect safe;  // empty: the whole screen
};

void PrintTo(const PhoneScreen& s, std::ostream* os) {
    *os << s.name;
}

struct PraiseInView : ::testing::TestWithParam<PhoneScreen> {
    // The safe area is global and would carry over into the next test. Clearing it in the
    // destructor covers a test that stops early on a failed ASSERT.
    ~PraiseInView() override { engine::Screen::ClearSafeArea(); }
};

// A clear at the board's edge on a narrow screen: the whole word stays inside the safe area
// while it shows at its full size, upright or tilted.
TEST_P(PraiseInView, AClearAtTheBoardsEdgeShowsTheWholeWord) {
    const PhoneScreen s = GetParam();
    GameFixture g(s.width, s.height);
    // Set before the game runs to Playing, so the screen is laid out with it. A zero width keeps
    // the default.
    if (s.safe.width > 0) engine::Screen::SetSafeArea(s.safe);
    ASSERT_TRUE(g.RunUntil(GameState::Playing));
    const engine::Camera& camera = *g.game().m_Camera;
    const engine::Rect safe = engine::Screen::SafeArea();
    // The safe area is in screen pixels and the praise in world units, so both edges are converted
    // before they are compared.
    const float left = camera.ScreenToWorldPoint({safe.x, 0, 0}).x;
    const float right = camera.ScreenToWorldPoint({safe.x + safe.width, 0, 0}).x;
    ScoreController& score = g.game().scoreController();
    for (const float x : {4.5f, -4.5f}) {
        score.AddHighlightText(4, {x, -3, 0});
        HighlightText* praise = nullptr;
        for (engine::Behaviour* b : engine::SceneManager::Active()->Behaviours())
            if (auto* h = dynamic_cast<HighlightText*>(b); h && h->GetNode().ActiveInHierarchy())
                praise = h;
        ASSERT_NE(praise, nullptr);
        const engine::Node& n = praise->GetNode();
        const engine::Vec2 half = praise->m_Renderer->size * 0.5f;
        int checked = 0;
        // 114 frames are the whole 1.9 s. The frame is advanced in the loop's own step, so the
        // skip below still moves time on and cannot get stuck.
        for (int frame = 0; frame < 114 && n.ActiveInHierarchy(); ++frame, g.Frame()) {
            if (std::abs(n.localScale.x - 1) > 0.01f) continue;  // popping up
            const float a = n.localRotation * 3.14159265f / 180;
            // Half the width of the tilted box. At 7 degrees a word with half sizes 2 and 0.5
            // reaches 2 x 0.993 + 0.5 x 0.122, about 2.05, so a word that fits upright can still
            // stick out once tilted.
            const float reach = half.x * std::cos(a) + half.y * std::abs(std::sin(a));
            EXPECT_GE(n.Position().x - reach, left) << x << " at frame " << frame;
            EXPECT_LE(n.Position().x + reach, right) << x << " at frame " << frame;
            ++checked;
        }
        // Keeps the test from passing by skipping: over a second of full-size frames must really
        // have been measured.
        EXPECT_GT(checked, 60) << x;
        // Lets this praise go back to the pool, so the search on the other side finds only the new
        // one.
        g.Frames(30);
    }
}

// RoundedCorners is the one case with its own safe area, from x 40 to 1040 of 1080. It fails if
// the limit is taken from the screen's edge instead.
INSTANTIATE_TEST_SUITE_P(Screens, PraiseInView,
                         ::testing::Values(PhoneScreen{"TwentyByNine", 1080, 2400, {}},
                                           PhoneScreen{"NineteenAndAHalfByNine", 1080, 2340, {}},
                                           PhoneScreen{"NarrowWindow", 450, 1000, {}},
                                           PhoneScreen{"SixteenByNine", 450, 800, {}},
                                           PhoneScreen{
                                               "RoundedCorners", 1080, 2400, {40, 60, 1000, 2280}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
