/*
 * Drives the booster buttons, the flying star, the rotate button and the shop's rotate counter
 * through exact numbers of frames, and checks their looks in between. Each case gets a fresh
 * BoosterWorld, calls a control and then steps the clock, which runs at 60 frames a second, so the
 * frame counts stand for durations. The pulses of the booster buttons share one tween id, so
 * acting on one button can stop the pulse of another. Rotate counts pass through the world's
 * store, and a starting count has to be there before Init reads it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "boosters/BoosterWorld.h"
#include "boosters/ButtonRotate.h"
#include "boosters/FlyingStar.h"
#include "boosters/RotateShopBar.h"
#include "engine/Tween.h"

using engine::Node;

namespace {

// One button's pulse, read off its highlight.
struct Pulse {
    bool shown;
    float alpha;
};
// Returns a copy, so a pulse read before some frames can be compared with one read after them.
Pulse PulseOf(const BoosterWorld::Button& b) {
    return {b.highlight->enabled, b.highlight->color.a};
}

}  // namespace

// One cycle takes 120 frames: alpha climbs to 1 in the first 60 and falls back to 0 in the next
// 60. The last mark, 1260, is ten full cycles plus 60 frames, so alpha must be at its peak again.
TEST(ButtonBoosterHighlight, PulsesFromClearToFullAndBackEverySecondWithoutEnd) {
    BoosterWorld w;
    w.rotate.button->TurnOnHighlight();
    EXPECT_TRUE(w.rotate.highlight->enabled);
    EXPECT_EQ(w.rotate.highlight->color.a, 0);
    w.Frames(30);
    EXPECT_GT(w.rotate.highlight->color.a, 0.1f);
    EXPECT_LT(w.rotate.highlight->color.a, 0.9f);
    const struct {
        int frame;
        float alpha;
    } marks[] = {{60, 1}, {120, 0}, {180, 1}, {240, 0}, {1260, 1}};
    for (const auto& m : marks) {
        // The marks are absolute frame numbers, so only the rest is run: the first mark needs 60 -
        // 30 = 30 more frames. The rows have to stay in rising order.
        w.Frames(m.frame - static_cast<int>(w.Frame()));
        EXPECT_NEAR(w.rotate.highlight->color.a, m.alpha, 1e-4f) << "frame " << m.frame;
    }
    EXPECT_TRUE(w.world.scene->Tweens().IsTweening(ButtonBooster::HIGHLIGHT_ID));
}

// The stopped button is not tidied up: its highlight stays enabled at the alpha it had after 30
// frames. Only the button that gets the call changes its own renderer.
TEST(ButtonBoosterHighlight, OneButtonsPulseOrAnyTurnOffStopsEveryOtherWhereItStands) {
    const struct {
        const char* name;
        void (ButtonBooster::*stop)();
        bool stopperPulses;
    } cases[] = {{"a pulse on another button", &ButtonBooster::TurnOnHighlight, true},
                 {"turned off on another button", &ButtonBooster::TurnOffHighlight, false}};
    for (const auto& c : cases) {
        BoosterWorld w;
        w.rotate.button->TurnOnHighlight();
        w.Frames(30);
        const Pulse before = PulseOf(w.rotate);
        (w.switcher.button->*c.stop)();
        w.Frames(45);
        const Pulse after = PulseOf(w.rotate);
        EXPECT_TRUE(after.shown) << c.name;
        EXPECT_EQ(after.alpha, before.alpha) << c.name << ": frozen where it stood";
        EXPECT_EQ(w.switcher.highlight->enabled, c.stopperPulses) << c.name;
        if (c.stopperPulses) {
            EXPECT_GT(w.switcher.highlight->color.a, 0.5f) << c.name;
        }
        // The id is looked up for the whole scene, so after a turn-off no button may still own a
        // tween, while after a new pulse the switcher's own tween answers to it.
        EXPECT_EQ(w.world.scene->Tweens().IsTweening(ButtonBooster::HIGHLIGHT_ID), c.stopperPulses)
            << c.name;
    }
}

// The pulse is started and ended through the bomb's own calls here. Alpha holding still for 20
// more frames shows that the tween has ended and is not just running on a hidden renderer.
TEST(ButtonBoosterHighlight, TurningOffHidesThePulsingButtonsOwnHighlight) {
    BoosterWorld w;
    w.bomb.button->UseBomb();
    w.Frames(20);
    w.bomb.button->CancelBomb();
    EXPECT_FALSE(w.bomb.highlight->enabled);
    const float alpha = w.bomb.highlight->color.a;
    w.Frames(20);
    EXPECT_EQ(w.bomb.highlight->color.a, alpha);
}

TEST(ButtonBoosterEnable, ADisabledButtonIsNoLongerHitEvenWithoutAPlusBadge) {
    BoosterWorld w;
    // Enable and Disable must both cope with a missing badge object. The hit test asks the scene
    // at the collider's centre, so it sees what a touch there would find.
    w.switcher.button->m_PlusObject = nullptr;
    const engine::Vec2 at = w.switcher.collider->WorldCenter();
    ASSERT_EQ(engine::BoxCollider2D::OverlapPoint(w.world.scene.get(), at), w.switcher.collider);
    w.switcher.button->Disable();
    EXPECT_FALSE(w.switcher.button->IsEnabled());
    EXPECT_TRUE(w.switcher.disabled->enabled);
    EXPECT_EQ(engine::BoxCollider2D::OverlapPoint(w.world.scene.get(), at), nullptr);
    w.switcher.button->Enable();
    EXPECT_TRUE(w.switcher.button->IsEnabled());
    EXPECT_FALSE(w.switcher.disabled->enabled);
    EXPECT_EQ(engine::BoxCollider2D::OverlapPoint(w.world.scene.get(), at), w.switcher.collider);
}

TEST(FlyingStarMove, ReachesItsTargetTurnedAndFadedThenHidesAndCallsBack) {
    BoosterWorld w;
    Node& n = w.world.Root().AddChild("FlyingStar");
    n.localPosition = {-1, -2, 0};
    // The tilt of 40 and the disabled renderer are there to be undone: Move has to start from
    // rotation 0, shown and opaque.
    n.localRotation = 40;
    auto& look = n.AddComponent<engine::SpriteRenderer>();
    look.enabled = false;
    auto& star = n.AddComponent<FlyingStar>();
    int calls = 0;
    star.Move({2, 3}, [&] { ++calls; });
    EXPECT_TRUE(look.enabled);
    EXPECT_EQ(look.color, (engine::Color{1, 1, 0, 1}));
    EXPECT_EQ(n.localRotation, 0);
    w.Frames(77);  // 1.3 s less a frame
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(look.enabled);
    w.Frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(look.enabled);
    EXPECT_NEAR(n.Position().x, 2, 1e-5f);
    EXPECT_NEAR(n.Position().y, 3, 1e-5f);
    EXPECT_NEAR(n.localRotation, 180, 1e-4f);
    EXPECT_NEAR(look.color.a, 0, 1e-5f);
    // A further second shows that the callback is not repeated once the flight is over.
    w.Frames(60);
    EXPECT_EQ(calls, 1);
}

namespace {

// A rotate button on its own, over the store of a booster world.
struct RotateButton : BoosterWorld {
    // The base class has already installed the store and built the scene when this body runs, so
    // the button reads the same counts as the rest of the world.
    RotateButton() {
        Node& n = world.Root().AddChild("ButtonRotate");
        face = &n.AddComponent<engine::SpriteRenderer>();
        Node& arrow = n.AddChild("Arrow");
        arrowLook = &arrow.AddComponent<engine::SpriteRenderer>();
        button = &n.AddComponent<ButtonRotate>();
        button->_buttonRenderer = face;
        button->_rotateIconRenderer = arrowLook;
        button->_rotateIconTransform = &arrow;
        button->_normalButtonSprite = &normal;
        button->_pressedButtonSprite = &pressed;
        button->_disableButtonSprite = &disable;
        button->_rotateOnSprite = &on;
        button->_rotateOffSprite = &off;
    }
    float Angle() const { return button->_rotateIconTransform->localRotation; }

    engine::Sprite normal{"normal", "", {}}, pressed{"pressed", "", {}}, disable{"disable", "", {}},
        on{"on", "", {}}, off{"off", "", {}};
    engine::SpriteRenderer* face = nullptr;
    engine::SpriteRenderer* arrowLook = nullptr;
    ButtonRotate* button = nullptr;
};

}  // namespace

// With nothing stored the button is usable, so a missing count must not be read as 0. The -1 in
// the message only labels that case.
TEST(ButtonRotateFace, FollowsTheStoredRotateCount) {
    const struct {
        std::optional<int> stored;
        bool usable;
    } cases[] = {{{}, true}, {0, false}, {2, true}};
    for (const auto& c : cases) {
        RotateButton w;
        if (c.stored) w.store.SetInt(BoosterController::PREFS_ROTATE_COUNT, *c.stored);
        // Turned away from rest first, so that the angle of 0 below can only come from Init.
        w.button->_rotateIconTransform->localRotation = 90;
        w.button->Init();
        EXPECT_EQ(w.face->sprite, c.usable ? &w.normal : &w.disable) << c.stored.value_or(-1);
        EXPECT_EQ(w.arrowLook->sprite, &w.off);
        EXPECT_EQ(w.Angle(), 0);
        EXPECT_FALSE(w.button->enabledRotate());
    }
}

// A turn lasts 36 frames, or 0.6 s. The second enable comes at frame 10; had it restarted the
// turn, the end would fall on frame 46 and not on 10 + 25 + 1 = 36.
TEST(ButtonRotateTurn, TheArrowTurnsOverOnEnableAndBackOnDisable) {
    RotateButton w;
    w.button->Init();
    w.button->EnableRotate();
    w.Frames(10);
    EXPECT_LT(w.Angle(), 0);
    EXPECT_GT(w.Angle(), -180);
    w.button->EnableRotate();  // a second enable leaves the turn alone
    w.Frames(25);
    EXPECT_EQ(w.arrowLook->sprite, &w.off) << "the look changes once the turn is over";
    w.Frames(1);
    EXPECT_EQ(w.Angle(), -180);
    EXPECT_EQ(w.arrowLook->sprite, &w.on);
    EXPECT_TRUE(w.button->enabledRotate());

    // The last turn was spent meanwhile: the face shows it when the arrow is back.
    w.store.SetInt(BoosterController::PREFS_ROTATE_COUNT, 0);
    w.button->DisableRotate();
    w.Frames(35);
    EXPECT_EQ(w.face->sprite, &w.normal);
    w.Frames(1);
    EXPECT_EQ(w.Angle(), 180);
    EXPECT_EQ(w.arrowLook->sprite, &w.off);
    EXPECT_EQ(w.face->sprite, &w.disable);
    EXPECT_FALSE(w.button->enabledRotate());
}

TEST(RotateShopBarCount, ShowsTheStoredRotateCountAndFlashesWhenATurnArrives) {
    // The empty case covers the default: with no stored count the text must read 3.
    for (const std::optional<int> stored : {std::optional<int>{}, std::optional<int>{7}}) {
        BoosterWorld w;
        if (stored) w.store.SetInt(BoosterController::PREFS_ROTATE_COUNT, *stored);
        Node& n = w.world.Root().AddChild("RotateShopBar");
        auto& text = n.AddChild("Count").AddComponent<engine::TextRenderer>();
        Node& received = n.AddChild("Received");
        auto& bar = n.AddComponent<RotateShopBar>();
        bar._rotateCountText = &text;
        bar._receivedRotateIconObject = &received;
        bar.m_Sound = w.sound;
        bar.Init();
        EXPECT_EQ(text.text, std::to_string(stored.value_or(3)));
        EXPECT_FALSE(received.ActiveSelf());

        bar.AnimateReceivingRotateIcon();
        EXPECT_TRUE(received.ActiveSelf());
        EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"PlayGotSpin"}));
        // The icon stays up for 90 frames, 1.5 s: still active after 89, gone with the next.
        w.Frames(89);
        EXPECT_TRUE(received.ActiveSelf());
        w.Frames(1);
        EXPECT_FALSE(received.ActiveSelf());
    }
}
