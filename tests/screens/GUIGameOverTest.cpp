/*
 * Checks the game-over screen: how the score counts up from zero, how often the spin sound plays
 * meanwhile, and how showing again or hiding cuts the count short. The fixture takes the screen
 * from BuildEndScreens, places it in a small test world and points its sound manager at a record.
 * A test calls Show or Hide, advances the world frame by frame, and reads the score text, the
 * animator state and the recorded sound names. The last test leaves the fixture aside and runs a
 * bare component with no references set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "foundation/Logger.h"
#include "scene/EndScreens.h"
#include "scene/GameAssets.h"
#include "screens/GUIGameOver.h"
#include "sound/SoundManager.h"
#include "sound/SoundRecord.h"
#include "support/TestWorld.h"

namespace {

// The authored game-over screen in a bare scene, with the sounds it plays recorded.
struct GameOverScreen : ::testing::Test {
    const GameAssets assets;  // none loaded: the screen is built without its pictures
    // Declared before world, so it is destroyed after it: the SoundManager living in the world
    // keeps a pointer to this record.
    SoundRecord record;
    TestWorld world;
    GUIGameOver* screen = nullptr;

    GameOverScreen() {
        // Lives to the end of the constructor, so every node and component added below is built
        // within it.
        engine::Scene::BuildScope build(*world.scene);
        auto& camera = world.Root().AddChild("Camera").AddComponent<engine::Camera>();
        screen = BuildEndScreens(assets, world.Root(), camera).gameOver;
        screen->m_Sound = &world.Root().AddChild("SoundManager").AddComponent<SoundManager>();
        screen->m_Sound->m_Record = &record;
    }

    const std::string& ScoreText() const { return screen->m_CurrentScoreText->text; }
    static int Spins(const std::vector<std::string>& sounds) {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), "PlaySpin"));
    }

    // Every value the score text takes from Show until the count-up ends, in order.
    struct Count {
        // A value is added only when it differs from the one before, so frames that leave the text
        // alone don't show up here.
        std::vector<std::string> shown;
        int spins = 0;
        int frames = 0;
    };
    // Reads the text once before any frame runs, then once after each. The limit of 1000 frames
    // turns a count that never ends into a failed expectation instead of a hang. Taking the names
    // also empties the record, so calls can follow one another on the same screen.
    Count CountUp(int score) {
        Count c;
        screen->Show(score, 9999);
        c.shown.push_back(ScoreText());
        while (screen->IsCounting() && c.frames < 1000) {
            world.Frame();
            ++c.frames;
            if (ScoreText() != c.shown.back()) c.shown.push_back(ScoreText());
        }
        c.spins = Spins(record.TakePlayedNames());
        return c;
    }
};

TEST_F(GameOverScreen, ConfigureHidesTheScreen) {
    // Switched on first, so that the hidden state seen afterwards is the work of Configure.
    screen->m_Canvas->enabled = true;
    screen->Configure();
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_EQ(screen->m_Animator->CurrentState(), "game_over_hided");
}

TEST_F(GameOverScreen, ShowPutsUpBothNumbersAndStartsFromZero) {
    screen->Configure();
    screen->Show(1500, 2400);
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_EQ(screen->m_Animator->CurrentState(), "game_over_show");
    EXPECT_EQ(ScoreText(), "0");
    EXPECT_EQ(screen->m_HighscoreText->text, "2400");
    EXPECT_TRUE(screen->IsCounting());
}

TEST_F(GameOverScreen, CountUpOf1500GoesByTwentyWithASpinEverySecondStep) {
    const Count c = CountUp(1500);
    ASSERT_EQ(c.shown.size(), 76u);  // 0, 20, ..., 1500
    for (size_t i = 0; i < c.shown.size(); ++i)
        EXPECT_EQ(c.shown[i], std::to_string(20 * i)) << "step " << i;
    // Half of the 76 values shown.
    EXPECT_EQ(c.spins, 38);
    // One step per 0.02 s wait, which a 60 fps frame rounds up to two frames.
    EXPECT_EQ(c.frames, 76 * 2);
}

TEST_F(GameOverScreen, CountUpOfZeroShowsZeroAndEndsOnTheNextStep) {
    const Count c = CountUp(0);
    // The starting text is already the final one, so the single step changes nothing and only ends
    // the count: one wait, two frames.
    EXPECT_EQ(c.shown, std::vector<std::string>{"0"});
    EXPECT_EQ(c.spins, 0);
    EXPECT_EQ(c.frames, 2);
}

TEST_F(GameOverScreen, CountUpLengthFollowsTheScore) {
    struct Case {
        int score;
        size_t values;  // texts shown, the final one included
        int spins;
        std::string second;
    };
    // Values is the number of steps plus one for the starting 0: 500 / 20 = 25 steps give 26.
    // Above 2000 the step is a hundredth of the score, so 5000 goes by 50. Spins is half of values
    // rounded down, except for 5, whose only step overshoots and stays silent.
    const Case cases[] = {
        {5, 2, 0, "5"},         // the first step of 20 overshoots at once
        {500, 26, 13, "20"},    // 500 at 20 a step
        {2000, 101, 50, "20"},  // the last score still at 20 a step
        {5000, 101, 50, "50"},  // above 2000: always 100 steps
        {10000, 101, 50, "100"},
    };
    for (const Case& k : cases) {
        const Count c = CountUp(k.score);
        // Must stop the test here, since shown[1] is read below.
        ASSERT_GE(c.shown.size(), 2u) << k.score;
        EXPECT_EQ(c.shown.size(), k.values) << k.score;
        EXPECT_EQ(c.shown[1], k.second) << k.score;
        EXPECT_EQ(c.shown.back(), std::to_string(k.score)) << k.score;
        EXPECT_EQ(c.spins, k.spins) << k.score;
    }
}

TEST_F(GameOverScreen, ShowAgainRestartsTheCountUp) {
    screen->Show(1500, 1500);
    world.Frames(20);
    screen->Show(40, 1500);
    // Read before another frame runs, so the 0 has to come from Show itself. The 20 frames after
    // it are ample for 40, which needs two steps and a closing wait, 6 frames in all; a first
    // count still running would push the text past 40.
    const std::string first = ScoreText();
    world.Frames(20);
    EXPECT_EQ(first, "0");
    EXPECT_EQ(ScoreText(), "40");
    EXPECT_FALSE(screen->IsCounting());
}

TEST_F(GameOverScreen, HideEndsTheCountUpWhenTheAnimationReportsItsEnd) {
    screen->Configure();
    screen->Show(1500, 1500);
    // 30 frames are about 15 steps of the 75, so the count can't reach its own end during this
    // test and only hiding can stop it.
    world.Frames(30);
    screen->Hide();
    EXPECT_EQ(screen->m_Animator->CurrentState(), "game_over_hide");
    // Until the end-of-hide event the screen is up and still counting.
    world.Frame();
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_TRUE(screen->IsCounting());
    int frames = 0;
    while (screen->IsVisible() && frames < 120) {
        world.Frame();
        ++frames;
    }
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_FALSE(screen->IsCounting());
    // 0.3 s is 18 frames; the tolerance accepts 16 to 20, which leaves room for the frame already
    // run above.
    EXPECT_NEAR(frames / 60.0, 0.3, 2.5 / 60);
    // Drops the spins heard so far, so the last check hears only what plays after the screen has
    // gone.
    record.TakePlayedNames();
    const std::string stopped = ScoreText();
    world.Frames(120);
    EXPECT_EQ(ScoreText(), stopped);
    EXPECT_EQ(Spins(record.TakePlayedNames()), 0);
}

TEST(GameOverScreenWiring, MissingReferencesAreLoggedAndNothingBreaks) {
    TestWorld world;
    auto& screen = world.Root().AddChild("GameOver").AddComponent<GUIGameOver>();
    Logger::SetCapture(true);
    // Throws away lines captured earlier, which would spoil the count below.
    Logger::TakeCapturedLines();
    screen.Configure();
    screen.Show(100, 200);
    screen.Hide();
    screen.OnHided();
    world.Frames(5);
    const auto lines = Logger::TakeCapturedLines();
    // Capture is a static setting of Logger, so it is switched off before the expectations and
    // doesn't reach into later tests.
    Logger::SetCapture(false);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_FALSE(screen.IsVisible());
    EXPECT_FALSE(screen.IsCounting());
}

}  // namespace
