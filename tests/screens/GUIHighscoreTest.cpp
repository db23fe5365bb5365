/*
 * Checks the new-best celebration: its starting state, the times at which its parts come and go,
 * and the callback that hands control back when it ends. Most of the timing is tested on a fixture
 * that wires GUIHighscore to plain nodes, where each frame's scale, rotation, colour or active
 * flag can be read directly. The tests call Show, step the world's clock and note the first frame
 * in which a change is seen, so times are exact only to a frame or two. Two further tests cover a
 * component with no parts and the screen that BuildEndScreens makes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ParticleEmitter.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "foundation/Logger.h"
#include "scene/EndScreens.h"
#include "scene/GameAssets.h"
#include "screens/GUIHighscore.h"
#include "sound/SoundManager.h"
#include "sound/SoundRecord.h"
#include "support/TestWorld.h"

namespace {

// Length of one frame in seconds, used as the tolerance for times that can only be sampled once a
// frame.
constexpr double kFrame = 1.0 / 60;

// A celebration with a title of ten letters and plain nodes for its parts.
struct Celebration : ::testing::Test {
    // Outlives world, being declared first: the SoundManager in the world points at it.
    SoundRecord record;
    TestWorld world;
    GUIHighscore* screen = nullptr;
    engine::Canvas* canvas = nullptr;
    // Same order as m_TitleArrayRectTrans, so index i is the same letter in both. The nodes belong
    // to the scene.
    std::vector<engine::Node*> letters;

    // Canvas, shadow and fireworks start switched off, so a test that finds them on knows that
    // Show did it.
    Celebration() {
        engine::Scene::BuildScope build(*world.scene);
        engine::Node& n = world.Root().AddChild("Highscore");
        canvas = &n.AddComponent<engine::Canvas>();
        canvas->enabled = false;
        n.AddComponent<engine::RectTransform>();
        auto* shadow = &n.AddChild("Shadow").AddComponent<engine::Image>();
        shadow->GetNode().AddComponent<engine::RectTransform>();
        shadow->enabled = false;
        auto& cup = n.AddChild("Cup").AddComponent<engine::RectTransform>();
        auto& highlight = n.AddChild("Highlight").AddComponent<engine::RectTransform>();
        screen = &n.AddComponent<GUIHighscore>();
        for (int i = 0; i < 10; ++i) {
            auto& letter = n.AddChild("Letter").AddComponent<engine::RectTransform>();
            letters.push_back(&letter.GetNode());
            screen->m_TitleArrayRectTrans.push_back(&letter);
        }
        screen->m_ShadowImage = shadow;
        screen->m_CupContainerRectTrans = &cup;
        screen->m_HighlightRectTrans = &highlight;
        screen->m_FireworkObject = &n.AddChild("Fireworks");
        screen->m_PaperObject = &n.AddChild("Paper");
        screen->m_FireworkObject->SetActive(false);
        screen->m_Sound = &world.Root().AddChild("SoundManager").AddComponent<SoundManager>();
        screen->m_Sound->m_Record = &record;
    }
    engine::Node& Highlight() { return screen->m_HighlightRectTrans->GetNode(); }
    engine::Node& Cup() { return screen->m_CupContainerRectTrans->GetNode(); }
};

TEST_F(Celebration, ShowSetsTheStartAndPlaysTheFireworkSound) {
    screen->Show(nullptr);  // the canvas is the screen's own
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_TRUE(screen->m_ShadowImage->enabled);
    // Black with no alpha, where the shadow's fade begins. No frame has run yet, so every value
    // checked here is set by Show directly.
    EXPECT_EQ(screen->m_ShadowImage->color, engine::Color::Black(0));
    EXPECT_EQ(Cup().localScale, engine::Vec3(0.6f, 0.6f, 1));
    EXPECT_TRUE(screen->m_FireworkObject->ActiveSelf());
    EXPECT_FALSE(screen->m_PaperObject->ActiveSelf());
    for (engine::Node* l : letters)
        EXPECT_EQ(l->localScale.x, 0);
    EXPECT_EQ(record.TakePlayedNames(), std::vector<std::string>{"PlayFireWork"});
}

TEST_F(Celebration, TimelineRunsInOrderAndEndsAfter3Point8Seconds) {
    bool completed = false;
    // -1 marks a moment not seen yet; each is filled once, with the time of the first frame that
    // shows it.
    double completedAt = -1, paperAt = -1, shadowFullAt = -1;
    screen->Show([&] {
        completed = true;
        completedAt = world.Clock().Now();
    });
    float lastTurn = Highlight().localRotation;
    // The limit of 6 s lies well past the 3.8 s timeline and keeps a callback that never comes
    // from hanging the test.
    while (!completed && world.Clock().Now() < 6) {
        world.Frame();
        const double t = world.Clock().Now();
        if (paperAt < 0 && screen->m_PaperObject->ActiveSelf()) paperAt = t;
        // The shadow stops at an alpha of 0.9, and the small margin absorbs float rounding.
        if (shadowFullAt < 0 && screen->m_ShadowImage->color.a >= 0.9f - 1e-6f) shadowFullAt = t;
        // The first frames are left out because the turn has only just begun, and the completing
        // frame because the turn and the fireworks are stopped in it.
        if (!completed && t > 2 * kFrame) {
            // Clockwise, without a stop, while the screen is up.
            EXPECT_LT(Highlight().localRotation, lastTurn) << "at " << t;
            EXPECT_TRUE(screen->m_FireworkObject->ActiveSelf());
        }
        lastTurn = Highlight().localRotation;
    }
    ASSERT_TRUE(completed);
    // The timeline's first step is the frame after Show.
    EXPECT_NEAR(paperAt, 0.3 + kFrame, kFrame + 1e-6);
    EXPECT_NEAR(shadowFullAt, 0.2 + kFrame, kFrame + 1e-6);
    // Centre and tolerance together accept 3.8 s up to one frame late more, 3.833 s, and the two
    // checks above work the same way.
    EXPECT_NEAR(completedAt, 3.8 + kFrame, kFrame + 1e-6);
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_FALSE(screen->m_ShadowImage->enabled);
    EXPECT_FALSE(screen->m_FireworkObject->ActiveSelf());
    EXPECT_FALSE(screen->m_PaperObject->ActiveSelf());
    // The turn is a tween of its own under this id, so it has to be stopped with the screen; the
    // ten frames below show that the rotation really stands still.
    EXPECT_FALSE(world.scene->Tweens().IsTweening(GUIHighscore::HIGHLIGHT_ROTATE_ID));
    EXPECT_EQ(Cup().localScale.x, 0);
    const float stopped = Highlight().localRotation;
    world.Frames(10);
    EXPECT_EQ(Highlight().localRotation, stopped);
}

TEST_F(Celebration, TenLettersComeInOneByOneAndLeaveInReverse) {
    const size_t n = letters.size();
    std::vector<double> in(n, -1), out(n, -1);
    bool completed = false;
    screen->Show([&] { completed = true; });
    while (!completed && world.Clock().Now() < 6) {
        world.Frame();
        const double t = world.Clock().Now();
        for (size_t i = 0; i < n; ++i) {
            const float s = letters[i]->localScale.x;
            // A letter has come in once its scale leaves 0, the value Show gave it.
            if (in[i] < 0 && s != 0) in[i] = t;
            // Settled at 1 after its entry; the in-back exit first leaves 1.
            if (t > 2.5 && out[i] < 0 && s != 1) out[i] = t;
        }
    }
    ASSERT_TRUE(completed);
    for (size_t i = 0; i < n; ++i) {
        // Letters start 0.02 s apart: letter 0 comes in at 0.2 s and letter 9 at 0.38 s. Leaving
        // runs the other way, letter 9 at 3.0 s and letter 0 at 3.18 s. Two frames of slack cover
        // the timeline's late first step and the sampling.
        const double enter = 0.2 + 0.02 * static_cast<double>(i);
        const double leave = 3.0 + 0.02 * static_cast<double>(n - 1 - i);
        EXPECT_GE(in[i], enter - 1e-6) << "letter " << i;
        EXPECT_LE(in[i], enter + 2 * kFrame + 1e-6) << "letter " << i;
        EXPECT_GE(out[i], leave - 1e-6) << "letter " << i;
        EXPECT_LE(out[i], leave + 2 * kFrame + 1e-6) << "letter " << i;
        EXPECT_EQ(letters[i]->localScale.x, 0) << "letter " << i;
        if (i > 0) {
            // Neighbours may share a frame here; the strict checks after the loop make sure the
            // first and last letters don't.
            EXPECT_GE(in[i], in[i - 1]);
            EXPECT_LE(out[i], out[i - 1]);
        }
    }
    EXPECT_LT(in[0], in[n - 1]);
    EXPECT_GT(out[0], out[n - 1]);
}

TEST(CelebrationWiring, MissingPartsAreLoggedAndTheCallerIsNotHeld) {
    TestWorld world;
    auto& screen = world.Root().AddChild("Highscore").AddComponent<GUIHighscore>();
    Logger::SetCapture(true);
    Logger::TakeCapturedLines();
    bool completed = false;
    screen.Show([&] { completed = true; });
    const auto lines = Logger::TakeCapturedLines();
    Logger::SetCapture(false);
    // No frame has run, so Show must have called back itself. A caller that waits for the callback
    // would otherwise never go on.
    EXPECT_TRUE(completed);
    // A single line stands for all the missing parts together.
    EXPECT_EQ(lines.size(), 1u);
}

TEST(CelebrationScreen, AuthoredScreenSpellsItsTitleAndLightsItsEffects) {
    const GameAssets assets;  // none loaded: the screen is built without its pictures
    TestWorld world;
    GUIHighscore* screen = nullptr;
    {
        // Closes with this block, so building is over before Show and the frames below.
        engine::Scene::BuildScope build(*world.scene);
        auto& camera = world.Root().AddChild("Camera").AddComponent<engine::Camera>();
        screen = BuildEndScreens(assets, world.Root(), camera).highscore;
    }
    EXPECT_EQ(screen->TitleText(), "NEW BEST!");
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_FALSE(screen->m_FireworkObject->ActiveInHierarchy());
    EXPECT_FALSE(screen->m_PaperObject->ActiveInHierarchy());

    // Adds up the live particles of the direct children; a child without an emitter counts for
    // nothing.
    auto alive = [](engine::Node& effects) {
        int count = 0;
        for (const auto& child : effects.Children())
            if (auto* e = child->GetComponent<engine::ParticleEmitter>()) count += e->AliveCount();
        return count;
    };
    bool completed = false;
    screen->Show([&] { completed = true; });
    // 12 frames are 0.2 s, short of the paper's start at 0.3 s; the next 12 reach 0.4 s, past it
    // even with the timeline starting a frame late.
    world.Frames(12);
    EXPECT_GT(alive(*screen->m_FireworkObject), 0);
    EXPECT_EQ(alive(*screen->m_PaperObject), 0);
    world.Frames(12);  // past 0.3 s
    EXPECT_GT(alive(*screen->m_PaperObject), 0);
    while (!completed && world.Clock().Now() < 6)
        world.Frame();
    ASSERT_TRUE(completed);
    // Switched off, the effects leave nothing behind for the next game.
    EXPECT_EQ(alive(*screen->m_FireworkObject), 0);
    EXPECT_EQ(alive(*screen->m_PaperObject), 0);
}

}  // namespace
