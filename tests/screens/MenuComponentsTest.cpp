// The quit panel's timeline, the toggle and the movement item, each alone in a bare scene.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "screens/GUIMovementItem.h"
#include "screens/GUIQuit.h"
#include "screens/GUIToggle.h"
#include "support/TestWorld.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// A hand-built quit panel: a shadow, an inactive panel and three buttons wired into GUIQuit, with
// no other game code in the scene. The tests step it by whole frames, 60 to a second, so each
// frame count below is a time on its timeline.
struct QuitPanel : ::testing::Test {
    TestWorld world;
    GUIQuit* quit = nullptr;
    engine::RectTransform* panel = nullptr;
    engine::Image* shadow = nullptr;
    std::vector<engine::Node*> buttons;

    QuitPanel() {
        // The scope object lives until the constructor ends, so the whole tree is built and
        // GUIQuit's fields are set while it is open.
        engine::Scene::BuildScope build(*world.scene);
        engine::Node& n = world.Root().AddChild("Quit");
        shadow = &n.AddChild("Shadow").AddComponent<engine::Image>();
        shadow->enabled = false;
        engine::Node& p = n.AddChild("Panel");
        panel = &p.AddComponent<engine::RectTransform>();
        for (int i = 0; i < 3; ++i)
            buttons.push_back(&p.AddChild("Button"));
        // Open() reads this flag, so the panel has to start inactive for Show() to have something
        // to change.
        p.SetActive(false);
        quit = &n.AddComponent<GUIQuit>();
        quit->m_ContainerRectTrans = panel;
        quit->m_ShadowImage = shadow;
        quit->m_ButtonTransArray = buttons;
    }
    bool Open() const { return panel->GetNode().ActiveSelf(); }
    // Compares with a small tolerance on each axis, because the scales are results of float
    // interpolation and need not land on the exact decimal.
    static bool Near(Vec3 a, Vec3 b) {
        return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f &&
               std::abs(a.z - b.z) < 1e-4f;
    }
};

constexpr Vec3 kRest{0.75f, 0.75f, 0.75f};

// The steps add up: 30 + 6 + 18 + 17 + 1 = 72 frames, which is 1.2 s. Each stop looks at two
// neighbours in the sequence, so a wrong delay between buttons fails as well as a wrong total.
TEST_F(QuitPanel, ButtonsBounceInOneAfterAnotherAndTheThirdSettlesAtOnePointTwoSeconds) {
    quit->Show();
    EXPECT_TRUE(Open());
    EXPECT_EQ(panel->anchoredPosition, Vec2(-1000, 0));
    EXPECT_TRUE(shadow->enabled);
    EXPECT_FLOAT_EQ(shadow->color.a, 0);
    for (engine::Node* b : buttons)
        EXPECT_EQ(b->localScale, Vec3(0, 0, 0));

    world.Frames(30);  // 0.5 s: the panel is in, no button has started
    EXPECT_EQ(panel->anchoredPosition, Vec2(0, 0));
    EXPECT_NEAR(shadow->color.a, 0.7f, 1e-5);
    EXPECT_EQ(buttons[0]->localScale, Vec3(0, 0, 0));
    world.Frames(6);  // 0.6 s: the first is squashed tall
    // The squashed poses have a z of 0 while the rest pose has 0.75, so all three axes are
    // compared.
    EXPECT_TRUE(Near(buttons[0]->localScale, {0.6f, 1.2f, 0}));
    EXPECT_EQ(buttons[1]->localScale, Vec3(0, 0, 0));
    world.Frames(18);  // 0.9 s: the first has settled, the second is squashed wide
    EXPECT_TRUE(Near(buttons[0]->localScale, kRest));
    EXPECT_TRUE(Near(buttons[1]->localScale, {1, 0.8f, 0}));

    // Frame 71, one short of the end. Together with the single frame after it, this pins the
    // change to SHOWING to the exact frame on which the last button settles.
    world.Frames(17);  // 1.183 s: still settling, and still HIDING while it animates
    EXPECT_FALSE(Near(buttons[2]->localScale, kRest));
    EXPECT_EQ(quit->state(), GUIQuit::State::HIDING);
    world.Frame();  // 1.2 s
    EXPECT_TRUE(Near(buttons[2]->localScale, kRest));
    EXPECT_EQ(quit->state(), GUIQuit::State::SHOWING);
}

TEST_F(QuitPanel, HidingTakesOneSecondLastButtonFirst) {
    quit->Show();
    // 72 frames is the full length of the showing, so the hiding starts from a settled panel.
    world.Frames(72);
    ASSERT_EQ(quit->state(), GUIQuit::State::SHOWING);

    quit->Hide();
    world.Frames(18);  // 0.3 s: the last button is gone, the first not yet started
    EXPECT_EQ(buttons[2]->localScale, Vec3(0, 0, 0));
    EXPECT_TRUE(Near(buttons[0]->localScale, kRest));
    // 18 + 41 = 59 frames. The panel stays open, the shadow on and the state SHOWING right up to
    // frame 60, where all of them change together.
    world.Frames(41);  // 0.983 s
    EXPECT_TRUE(Open());
    EXPECT_TRUE(shadow->enabled);
    EXPECT_EQ(quit->state(), GUIQuit::State::SHOWING);
    world.Frame();  // 1.0 s
    EXPECT_FALSE(Open());
    EXPECT_FALSE(shadow->enabled);
    EXPECT_EQ(panel->anchoredPosition, Vec2(-1000, 0));
    EXPECT_EQ(quit->state(), GUIQuit::State::HIDING);
}

// The second press comes 31 frames in, when the panel has arrived but the buttons have not
// started. The hiding then gets 61 frames, and 60 more follow, which is well past frame 72, where
// an uninterrupted showing would have set SHOWING.
TEST_F(QuitPanel, TheBackKeyOpensItAndClosesItEvenHalfwayIn) {
    world.Input().KeyPressed(engine::Key::Escape);
    world.Frame();
    EXPECT_TRUE(Open());
    world.Frames(30);
    // Pressed again before the buttons are up: it goes, from where it stands.
    world.Input().KeyPressed(engine::Key::Escape);
    world.Frame();
    world.Frames(60);
    EXPECT_FALSE(Open());
    EXPECT_EQ(quit->state(), GUIQuit::State::HIDING);
    // The showing it cut short never comes back to claim SHOWING.
    world.Frames(60);
    EXPECT_EQ(quit->state(), GUIQuit::State::HIDING);
    EXPECT_FALSE(Open());
}

TEST(GUIToggleTest, ConfiguresAtOnceAndAnimatesToTheOtherEndInPointTwoSeconds) {
    TestWorld world;
    engine::Node& n = world.Root().AddChild("Toggle");
    // With this width of 120 the knot's ends are at 55 and -55, each 5 short of the half width of
    // 60.
    n.AddComponent<engine::RectTransform>().sizeDelta = {120, 50};
    auto& knot = n.AddChild("Knot").AddComponent<engine::RectTransform>();
    auto& on = n.AddChild("On").AddComponent<engine::Image>();
    auto& off = n.AddChild("Off").AddComponent<engine::Image>();
    auto& text = n.AddChild("Info").AddComponent<engine::Text>();
    auto& toggle = n.AddComponent<GUIToggle>();
    toggle.m_KnotRectTrans = &knot;
    toggle.m_OnKnotImage = &on;
    toggle.m_OffKnotImage = &off;
    toggle.m_InfoText = &text;
    toggle.m_OnColor = engine::Color::Rgba8(90, 200, 40);
    toggle.m_OffColor = engine::Color::Rgba8(200, 60, 40);

    // No frame runs between this call and the checks, so Configure must place everything itself.
    // It writes "On" where AnimateOn writes "ON", and the comparisons are case-sensitive.
    toggle.Configure(true);
    EXPECT_EQ(text.text, "On");
    EXPECT_EQ(text.color, toggle.m_OnColor);
    EXPECT_FLOAT_EQ(on.color.a, 1);
    EXPECT_FLOAT_EQ(off.color.a, 0);
    EXPECT_EQ(knot.anchoredPosition, Vec2(55, 0));

    // The label changes within the call, while the knot, images and text colour are checked after
    // the frames have run.
    toggle.AnimateOff();
    EXPECT_EQ(text.text, "OFF");
    // Six frames are 0.1 s, half of the animation. Strict bounds on either side prove that the
    // knot is on its way without fixing the easing curve.
    world.Frames(6);
    EXPECT_GT(knot.anchoredPosition.x, -55);
    EXPECT_LT(knot.anchoredPosition.x, 55);
    world.Frames(6);
    EXPECT_EQ(knot.anchoredPosition, Vec2(-55, 0));
    EXPECT_FLOAT_EQ(on.color.a, 0);
    EXPECT_FLOAT_EQ(off.color.a, 1);
    EXPECT_EQ(text.color, toggle.m_OffColor);

    toggle.AnimateOn();
    EXPECT_EQ(text.text, "ON");
    world.Frames(12);
    EXPECT_EQ(knot.anchoredPosition, Vec2(55, 0));
    EXPECT_FLOAT_EQ(on.color.a, 1);
    EXPECT_FLOAT_EQ(off.color.a, 0);
    EXPECT_EQ(text.color, toggle.m_OnColor);
}

TEST(GUIMovementItemTest, RemembersTwoPlacesAndMovesBetweenThem) {
    TestWorld world;
    engine::Node& n = world.Root().AddChild("Item");
    auto& rect = n.AddComponent<engine::RectTransform>();
    auto& item = n.AddComponent<GUIMovementItem>();
    // Called by hand to make the item pick up the RectTransform on its own node, which the later
    // calls read and write.
    item.OnValidate();
    ASSERT_EQ(item.rectTrans(), &rect);

    rect.anchoredPosition = {10, 20};
    item.SetOriginalAnchorFromCurrentAnchor();
    rect.anchoredPosition = {-300, 5};
    item.SetTargetAnchorFromCurrentAnchor();
    // The rect stands at the target here, so this call has to move it for the next check to pass.
    // Despite their names, the two Apply calls write the stored places to the rect.
    item.ApplyOriginalAnchorFromCurrentAnchor();
    EXPECT_EQ(rect.anchoredPosition, Vec2(10, 20));
    item.ApplyTargetAnchorFromCurrentAnchor();
    EXPECT_EQ(rect.anchoredPosition, Vec2(-300, 5));
    // Applying a place must leave both remembered values as they were.
    EXPECT_EQ(item.originalAnchorPosition(), Vec2(10, 20));
    EXPECT_EQ(item.targetAnchorPosition(), Vec2(-300, 5));
}

}  // namespace
