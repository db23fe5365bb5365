/*
 * Checks the screen components against exact numbers: camera size by aspect ratio, canvas scaling
 * and safe area, the counting score header, popups, the fade and the loading bar. Each component
 * is attached to a small node tree in a TestWorld after the nodes and components it works with,
 * and the world is then stepped frame by frame. Frames stand for time at sixty to the second, so a
 * 0.2 s fade is 12 frames, and durations are pinned by looking one frame early and again on the
 * last frame. Screen and Logger hold state shared by all tests, so whatever changes them puts them
 * back.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "foundation/Logger.h"
#include "screens/BasePopup.h"
#include "screens/CanvasResize.h"
#include "screens/GUILoading.h"
#include "screens/GUIMenu.h"
#include "screens/GUITransition.h"
#include "screens/MultipleResolutionCamera.h"
#include "support/TestWorld.h"

namespace {

struct CameraCase {
    float aspect, size;
};
// GoogleTest finds this overload by the argument's type and uses it to print the parameter;
// without it a failing case would be shown as raw bytes.
void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << "aspect " << c.aspect;
}
class CameraSize : public ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraSize, ByAspectRatio) {
    EXPECT_FLOAT_EQ(MultipleResolutionCamera::OrthographicSizeFor(GetParam().aspect),
                    GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Screens, CameraSize,
                         ::testing::Values(CameraCase{9.f / 16, 10.3f}, CameraCase{0.55f, 10.3f},
                                           CameraCase{0.5f, 11.08f}, CameraCase{0.47f, 11.08f},
                                           CameraCase{9 / 19.5f, 11.75f}, CameraCase{0.45f, 11.75f},
                                           CameraCase{0.44f, 11.75f}, CameraCase{0.75f, 10.3f}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // ratio is written without its point. 9/16 gives 5625 and the name
                             // Aspect0_5625; adding 0.5 rounds, since the cast alone would cut
                             // 0.55f down if it fell just short of 5500.
                             const int tenThousandths =
                                 static_cast<int>(info.param.aspect * 10000 + 0.5f);
                             return "Aspect0_" + std::to_string(tenThousandths);
                         });

TEST(CameraSize, NarrowerThanTwentyOneByNineKeepsTheBoardInView) {
    // The board frame is 10.6 units wide; the view must never be narrower than at 0.44.
    for (float a : {0.43f, 9.f / 21, 0.4f, 0.35f}) {
        // The orthographic size is half the view's height, so the width is twice the size times
        // the aspect. At 0.44 that is 2 * 11.75 * 0.44 = 10.34; at 0.35 the size must therefore
        // grow to about 14.77 to show the same width.
        const float width = 2 * MultipleResolutionCamera::OrthographicSizeFor(a) * a;
        EXPECT_GE(width, 2 * 11.75f * 0.44f - 1e-3f) << a;
    }
}

struct CanvasFixture : ::testing::Test {
    TestWorld world;
    engine::Canvas* canvas = nullptr;
    engine::RectTransform* safe = nullptr;
    CanvasResize* resize = nullptr;
    // Called by each test after it has set the screen, so that the first layout already sees that
    // size and safe area. The SafeArea child is in place before CanvasResize is added, because a
    // canvas without one is reported in the log.
    void Build() {
        engine::Scene::BuildScope build(*world.scene);
        engine::Node& n = world.Root().AddChild("Canvas");
        canvas = &n.AddComponent<engine::Canvas>();
        n.AddComponent<engine::RectTransform>();
        engine::Node& s = n.AddChild("SafeArea");
        safe = &s.AddComponent<engine::RectTransform>();
        safe->Stretch();
        resize = &n.AddComponent<CanvasResize>();
    }
    // Screen is static and outlives the fixture; a size or safe area left behind would leak into
    // whichever test runs next.
    ~CanvasFixture() override {
        engine::Screen::SetSize(450, 800);
        engine::Screen::ClearSafeArea();
    }
};

TEST_F(CanvasFixture, MatchFollowsTheAspectRatio) {
    engine::Screen::SetSize(1080, 1920);  // 16:9
    Build();
    EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight, 0);
    // The canvas is already built here, so this also checks that a later change of size is picked
    // up by a frame and not only at the start.
    engine::Screen::SetSize(1536, 2048);  // 4:3 tablet
    world.Frame();
    EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight, 1);
}

TEST_F(CanvasFixture, SafeAreaWithAndWithoutABottomInset) {
    engine::Screen::SetSize(1000, 2000);
    engine::Screen::SetSafeArea({0, 0, 1000, 1900});
    Build();
    EXPECT_EQ(safe->anchorMin, engine::Vec2(0, 0));
    EXPECT_EQ(safe->anchorMax, engine::Vec2(1, 0.95f));
    // This area runs from y = 100 to y = 1900. With a bottom inset both edges are expected 25
    // pixels higher, at 125 and 1925, while the area above, which starts at 0, keeps its top at
    // 1900 / 2000 = 0.95.
    engine::Screen::SetSafeArea({0, 100, 1000, 1800});
    world.Frame();
    EXPECT_FLOAT_EQ(safe->anchorMin.y, 125.f / 2000);
    EXPECT_FLOAT_EQ(safe->anchorMax.y, 1925.f / 2000);
}

TEST_F(CanvasFixture, MissingSafeAreaIsLogged) {
    Logger::SetCapture(true);
    // Taking the lines also empties the capture, so the count below covers only what this canvas
    // logs.
    Logger::TakeCapturedLines();
    {
        engine::Scene::BuildScope build(*world.scene);
        engine::Node& n = world.Root().AddChild("Bare");
        n.AddComponent<engine::Canvas>();
        n.AddComponent<CanvasResize>();
    }
    // Read after the build scope has closed, so a line written while the scope ends is counted as
    // well.
    auto lines = Logger::TakeCapturedLines();
    Logger::SetCapture(false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("SafeArea"), std::string::npos);
}

struct HeaderTest : ::testing::Test {
    TestWorld world;
    GUIMenu* menu = nullptr;
    engine::Text* score = nullptr;
    engine::Text* best = nullptr;
    HeaderTest() {
        engine::Node& n = world.Root().AddChild("Header");
        score = &n.AddChild("Score").AddComponent<engine::Text>();
        best = &n.AddChild("Best").AddComponent<engine::Text>();
        n.AddComponent<engine::Canvas>();
        menu = &n.AddComponent<GUIMenu>();
        menu->m_ScoreText = score;
        menu->m_HighscoreText = best;
        // The forced update gives every test the same start: both texts at 0 and no count running.
        menu->UpdateScore(0, 0, true);
    }
    // Frames until the shown score reaches the target.
    int FramesToSettle() {
        int frames = 0;
        // The cap turns a count that never ends into a wrong frame number instead of a test that
        // hangs.
        while (menu->IsCounting() && frames < 1000) {
            world.Frame();
            ++frames;
        }
        return frames;
    }
};

TEST_F(HeaderTest, ForcedUpdateShowsBothNumbersAtOnce) {
    menu->UpdateScore(120, 900, true);
    EXPECT_EQ(score->text, "120");
    EXPECT_EQ(best->text, "900");
    EXPECT_FALSE(menu->IsCounting());
}

TEST_F(HeaderTest, CountLengthFollowsTheRise) {
    // In seconds the expected lengths are 2, 1.5, 1.2, 0.5 and 0.5: larger rises take longer, but
    // a rise of 5 still gets the same half second as one of 90.
    struct Case {
        int rise;
        int frames;
    };
    for (Case c : {Case{1500, 120}, Case{1000, 90}, Case{600, 72}, Case{90, 30}, Case{5, 30}}) {
        // Forced back to zero each time, so the rise equals the target. The best stays at 5000,
        // above every target, and takes no part in the count.
        menu->UpdateScore(0, 5000, true);
        menu->UpdateScore(c.rise, 5000, false);
        EXPECT_EQ(FramesToSettle(), c.frames) << "rise " << c.rise;
        EXPECT_EQ(score->text, std::to_string(c.rise));
    }
}

TEST_F(HeaderTest, BestCountsAlongOnlyWhenTheScoreIsTheBest) {
    menu->UpdateScore(1500, 1500, false);
    // A rise of 1500 takes 120 frames, so this looks at both texts halfway, while they are still
    // moving.
    world.Frames(60);
    EXPECT_EQ(score->text, best->text);
    EXPECT_NE(score->text, "0");
    FramesToSettle();
    EXPECT_EQ(best->text, "1500");

    menu->UpdateScore(0, 900, true);
    menu->UpdateScore(50, 900, false);
    FramesToSettle();
    EXPECT_EQ(score->text, "50");
    EXPECT_EQ(best->text, "900");
}

// The count starts below the best it passes: the best must not drop to the counted score.
TEST_F(HeaderTest, TheBestNeverShowsLessThanBeforeTheCountBegan) {
    menu->UpdateScore(4950, 5000, true);
    // The score climbs from 4950 and needs a while to pass the old best of 5000. A best that
    // simply copied the counted score would fall to about 4951 on the first frames.
    menu->UpdateScore(5053, 5053, false);
    int lastBest = 5000;
    while (menu->IsCounting()) {
        world.Frame();
        const int shown = std::stoi(best->text);
        EXPECT_GE(shown, lastBest) << "score shown " << score->text;
        lastBest = shown;
    }
    EXPECT_EQ(best->text, "5053");
    EXPECT_EQ(score->text, "5053");
}

TEST_F(HeaderTest, CountEndsOnTheExactNumberEvenPastWhatAFloatHolds) {
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold. 2147483647 is the largest
    // int, and as a float it rounds up to 2147483648, which no longer fits an int.
    for (int target : {16777217, 2147483647}) {
        menu->UpdateScore(target - 3000, target, true);
        menu->UpdateScore(target, target, false);
        world.Frames(60);
        // Parsed as a long long so that a shown number beyond the int range fails the comparison
        // instead of throwing.
        EXPECT_LE(std::stoll(score->text), target);
        FramesToSettle();
        EXPECT_EQ(score->text, std::to_string(target));
        EXPECT_EQ(best->text, std::to_string(target));
    }
}

TEST_F(HeaderTest, NewTargetDuringACountStartsFromTheShownValue) {
    menu->UpdateScore(0, 5000, true);
    menu->UpdateScore(100, 5000, false);
    world.Frames(36);  // halfway through 1.2 s
    const int shown = std::stoi(score->text);
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 100);
    // The new count must go on from the number on screen; starting again from 0 or jumping to the
    // old target of 100 would show as a step back or a leap.
    menu->UpdateScore(200, 5000, false);
    world.Frame();
    EXPECT_GE(std::stoi(score->text), shown);
    FramesToSettle();
    EXPECT_EQ(score->text, "200");
}

struct PopupTest : ::testing::Test {
    TestWorld world;
    BasePopup* popup = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::CanvasGroup* group = nullptr;
    engine::Image* shadow = nullptr;
    // The popup is added last, when the parts it looks for exist, but it is not configured here:
    // the tests call Configure themselves so they can watch it fail or succeed.
    void Build(bool withContents) {
        engine::Node& n = world.Root().AddChild("Popup");
        canvas = &n.AddComponent<engine::Canvas>();
        n.AddComponent<engine::RectTransform>();
        shadow = &n.AddComponent<engine::Image>();
        if (withContents) {
            engine::Node& c = n.AddChild("Contents");
            c.AddComponent<engine::RectTransform>();
            group = &c.AddComponent<engine::CanvasGroup>();
        }
        popup = &n.AddComponent<BasePopup>();
    }
};

TEST_F(PopupTest, WithoutContentsItLogsAndStaysUnconfigured) {
    Build(false);
    Logger::SetCapture(true);
    Logger::TakeCapturedLines();
    popup->Configure();
    auto lines = Logger::TakeCapturedLines();
    Logger::SetCapture(false);
    EXPECT_FALSE(popup->HasConfigured());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Can not find Contents or Canvas Group!!!");
}

// A popup left without its parts answers Show and Hide with a log line and nothing on screen;
// whoever waits on it still hears back.
TEST_F(PopupTest, ShowAndHideOfAPopupThatFailedToConfigureOnlyLogAndCallBack) {
    Build(false);
    Logger::SetCapture(true);
    popup->Configure();
    ASSERT_FALSE(popup->HasConfigured());
    // Drops the line logged by the failed Configure, so the four lines expected below are one for
    // each Show and Hide call.
    Logger::TakeCapturedLines();
    const bool canvasOn = canvas->enabled, shadowOn = shadow->enabled;
    int calls = 0;
    popup->Show([&] { ++calls; });
    popup->Hide([&] { ++calls; });
    popup->Show();
    popup->Hide();
    // Well past the 12 frames a fade lasts, so a callback run a second time or a canvas switched
    // on late would be noticed.
    world.Frames(30);
    const auto lines = Logger::TakeCapturedLines();
    Logger::SetCapture(false);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(canvas->enabled, canvasOn) << "left as it was";
    EXPECT_EQ(shadow->enabled, shadowOn);
}

TEST_F(PopupTest, ShowAndHideCallbacksComeAfterTheirHooks) {
    Build(true);
    popup->Configure();
    ASSERT_TRUE(popup->HasConfigured());
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_FALSE(shadow->enabled);

    int shownAt = -1;
    // The callback stores the frame it ran on. No frame has passed since the world was made, so
    // the frame count is also the length of the fade.
    popup->Show([&] { shownAt = static_cast<int>(world.Clock().FrameCount()); });
    EXPECT_TRUE(canvas->enabled);
    EXPECT_TRUE(group->blocksRaycasts);
    world.Frames(11);
    EXPECT_EQ(shownAt, -1);
    world.Frame();
    EXPECT_EQ(shownAt, 12);  // 0.2 s
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_NEAR(shadow->color.a, 0.78f, 1e-5);

    bool canvasOffAtCallback = false;
    // Reads the canvas inside the callback, since the order is the point: the canvas must already
    // be off when the caller hears that the popup is hidden.
    popup->Hide([&] { canvasOffAtCallback = !canvas->enabled; });
    world.Frames(11);
    EXPECT_TRUE(group->blocksRaycasts);  // takes touches until it is hidden
    world.Frame();
    EXPECT_TRUE(canvasOffAtCallback);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_FALSE(shadow->enabled);
}

TEST(TransitionTest, HideCallbackRunsWhileTheShadowIsStillEnabled) {
    TestWorld world;
    engine::Node& n = world.Root().AddChild("Fade");
    auto& image = n.AddComponent<engine::Image>();
    auto& t = n.AddComponent<GUITransition>();
    // The image has to be assigned before Configure, which is what switches it off.
    t.m_ShadowImage = &image;
    t.Configure();
    EXPECT_FALSE(image.enabled);
    bool dark = false;
    t.Show([&] { dark = true; });
    world.Frames(12);
    EXPECT_TRUE(dark);
    EXPECT_FLOAT_EQ(image.color.a, 1);
    bool enabledAtCallback = false;
    // The opposite order to the popup's: the caller still finds the image enabled, and it is off
    // by the end of that same frame.
    t.Hide([&] { enabledAtCallback = image.enabled; });
    world.Frames(12);
    EXPECT_TRUE(enabledAtCallback);
    EXPECT_FALSE(image.enabled);
}

TEST(LoadingTest, BarFillsToTheAskedShareAndCallsBack) {
    TestWorld world;
    engine::Node& n = world.Root().AddChild("Loading");
    n.AddComponent<engine::Canvas>();
    auto& bar = n.AddChild("Bar").AddComponent<engine::Image>();
    auto& loading = n.AddComponent<GUILoading>();
    loading.m_ProgressImage = &bar;
    loading.Show();
    EXPECT_FLOAT_EQ(bar.fillAmount, 0);
    bool done = false;
    // The share is given in percent and the time in seconds, so 80 over 0.5 s means a fill of 0.8
    // after 30 frames. The callback must not come on frame 29.
    loading.UpdateProgress(80, 0.5f, [&] { done = true; });
    world.Frames(29);
    EXPECT_FALSE(done);
    EXPECT_LT(bar.fillAmount, 0.8f);
    world.Frame();
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.8f);
}

}  // namespace
