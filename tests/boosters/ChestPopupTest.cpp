#include "boosters/ChestPopup.h"

#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/SpriteLibrary.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextRenderer.h"
#include "foundation/BaseBehaviour.h"
#include "support/TestWorld.h"

namespace {

// The chest: a press opens the bubble when it is closed. Made before the bubble, so it
// updates first, as the game's touch handling does.
struct ChestTap : BaseBehaviour {
    ChestPopup* popup = nullptr;
    bool enabled = true;
    void Update() override {
        const engine::Input& input = engine::Input::Of(GetNode());
        if (!enabled || input.TouchCount() == 0) return;
        // Only the first frame of a touch counts, so a finger held down does not open the bubble
        // again.
        if (input.GetTouch(0).phase == engine::TouchPhase::Began && !popup->pIsShowing())
            popup->Show();
    }
};

struct ChestPopupTest : ::testing::Test {
    ChestPopupTest() {
        engine::Scene::BuildScope build(*world.scene);
        tap = &world.Root().AddChild("Chest").AddComponent<ChestTap>();
        engine::Node& n = world.Root().AddChild("ChestPopup");
        icon = &n.AddChild("Icon").AddComponent<engine::SpriteRenderer>();
        amount = &n.AddChild("Amount").AddComponent<engine::TextRenderer>();
        popup = &n.AddComponent<ChestPopup>();
        popup->_iconRenderer = icon;
        popup->_amountText = amount;
        popup->_iconRotateSprite = &rotate;
        popup->_iconSwitchSprite = &switcher;
        popup->_iconBombSprite = &bomb;
        tap->popup = popup;
    }
    // Init comes before the first frame, so the popup is already closed when the components update
    // for the first time.
    void SetUp() override {
        popup->Init();
        world.Frame();
    }
    void Press() {
        world.Input().FingerDown(1, {100, 100});
        world.Frame();
    }
    void Release() {
        world.Input().FingerUp(1, {100, 100});
        world.Frame();
    }
    float Scale() const { return popup->VTransform().localScale.x; }

    // Declared before the world so that they outlive the scene that points at them.
    engine::Sprite rotate{"rotate", "", {}}, switcher{"switch", "", {}}, bomb{"bomb", "", {}};
    TestWorld world;
    ChestTap* tap = nullptr;
    ChestPopup* popup = nullptr;
    engine::SpriteRenderer* icon = nullptr;
    engine::TextRenderer* amount = nullptr;
};

}  // namespace

TEST_F(ChestPopupTest, InitShrinksItToNothing) {
    // Set to full size by hand, so the zero below has to come from Init.
    popup->VTransform().localScale = {1, 1, 1};
    popup->Init();
    EXPECT_EQ(popup->VTransform().localScale, (engine::Vec3{0, 0, 0}));
    EXPECT_FALSE(popup->pIsShowing());
}

// The cases share one popup and their order matters: UNKNOWN comes last and must keep the bomb
// icon of the row before it, while its amount still changes to x1.
TEST_F(ChestPopupTest, UpdateInfoShowsTheBoosterAndItsAmountAndUnknownKeepsTheIcon) {
    const struct {
        BoosterType type;
        int amount;
        const engine::Sprite* icon;
        const char* text;
    } cases[] = {{BoosterType::SWITCH, 1, &switcher, "x1"},
                 {BoosterType::ROTATE, 2, &rotate, "x2"},
                 {BoosterType::BOMB, 3, &bomb, "x3"},
                 {BoosterType::UNKNOWN, 1, &bomb, "x1"}};
    for (const auto& c : cases) {
        popup->UpdateInfo(c.type, c.amount);
        EXPECT_EQ(icon->sprite, c.icon) << BoosterTypeName(c.type);
        EXPECT_EQ(amount->text, c.text) << BoosterTypeName(c.type);
    }
}

// Growing takes 30 frames. The second Show comes at frame 10 and the check at 10 + 20 = 30, where
// a restarted grow would be only 20 frames in.
TEST_F(ChestPopupTest, ShowGrowsItInHalfASecondAndShowingAgainChangesNothing) {
    popup->Show();
    EXPECT_TRUE(popup->pIsShowing());
    world.Frames(10);
    popup->Show();
    world.Frames(20);
    // The first grow ends here; a restarted one would still be overshooting.
    EXPECT_NEAR(Scale(), 1, 1e-4f);
    EXPECT_TRUE(popup->pIsShowing());
}

// The popup counts as showing all through the shrink of 18 frames, 0.3 s, and turns closed with
// the last of them.
TEST_F(ChestPopupTest, HideShrinksItAndIsClosedOnceTheShrinkEnds) {
    popup->Show();
    world.Frames(30);
    popup->Hide();
    world.Frames(17);
    EXPECT_TRUE(popup->pIsShowing()) << "still shrinking";
    world.Frames(1);
    EXPECT_FALSE(popup->pIsShowing());
    EXPECT_NEAR(Scale(), 0, 1e-5f);

    // Again on the closed popup: the shrink plays from nothing and leaves it closed.
    popup->Hide();
    // Twenty frames cover the whole shrink of 18, so a jump in size on any frame of it would be
    // caught.
    for (int i = 0; i < 20; ++i) {
        world.Frames(1);
        EXPECT_FALSE(popup->pIsShowing()) << i;
        EXPECT_NEAR(Scale(), 0, 1e-5f) << i;
    }
}

// The chest opens the bubble early in the same frame in which the popup sees that touch begin, so
// the popup has to leave that one press alone.
TEST_F(ChestPopupTest, APressClosesItButNotThePressThatOpenedIt) {
    Press();
    EXPECT_TRUE(popup->pIsShowing()) << "opened by the chest";
    world.Frames(40);  // the finger stays down
    Release();
    world.Frames(10);
    ASSERT_TRUE(popup->pIsShowing());
    EXPECT_NEAR(Scale(), 1, 1e-4f);

    tap->enabled = false;  // a press anywhere else
    Press();
    Release();
    // With the frames of Press and Release this makes 19, one more than the shrink needs.
    world.Frames(17);
    EXPECT_FALSE(popup->pIsShowing());
    EXPECT_NEAR(Scale(), 0, 1e-5f);
}

// The hide starts at frame 180 and its shrink ends at 198: 179 + 18 = 197 is still showing, one
// more is closed.
TEST_F(ChestPopupTest, ShowThenAutomaticHideClosesAfterThreeSeconds) {
    popup->ShowThenAutomaticHide();
    world.Frames(179);
    EXPECT_TRUE(popup->pIsShowing());
    EXPECT_NEAR(Scale(), 1, 1e-4f);
    world.Frames(18);
    EXPECT_TRUE(popup->pIsShowing());
    world.Frames(1);
    EXPECT_FALSE(popup->pIsShowing());
}

// Closing by hand does not cancel the timer. The frames add up to 59 + 2 + 30 + 107 = 198, the end
// of the shrink that began at 180.
TEST_F(ChestPopupTest, TheAutomaticHideStillComesAfterATapClosedItMeanwhile) {
    popup->ShowThenAutomaticHide();
    world.Frames(59);
    tap->enabled = false;
    Press();
    Release();
    world.Frames(30);
    ASSERT_FALSE(popup->pIsShowing());
    popup->Show();  // opened again from the chest
    world.Frames(107);
    EXPECT_FALSE(popup->pIsShowing()) << "the hide due at 3 s closed the reopened bubble";
}
