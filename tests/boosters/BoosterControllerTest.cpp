/*
 * Runs the booster controller in a small scene of its own and checks counts, modes, buttons and
 * rewards together. A count lives in three places, the controller, the store and the button's
 * text, and the tests compare them after each kind of change. Stored values must be in place
 * before Init, which reads them; after that, calls act on the controller and frames are stepped to
 * let the flights run. Rewards come from a video, which adds at once, or from a chest, whose icon
 * must first fly to its button. In this world Frame() reads the frame number and Frames(n)
 * advances it.
 */
#include "boosters/BoosterController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "boosters/BoosterWorld.h"
#include "engine/Random.h"
#include "foundation/Logger.h"

using engine::Node;
using engine::Vec3;

namespace {

constexpr BoosterType kTypes[] = {BoosterType::ROTATE, BoosterType::SWITCH, BoosterType::BOMB};

// The boosters with everything set in the scene; counts stored first go in before Init.
struct Inventory : BoosterWorld {
    // An argument left out leaves its key absent, which is not the same as storing the default:
    // tests can then tell whether the controller wrote a key itself.
    void Init(std::optional<int> rotateCount = {}, std::optional<int> switchCount = {},
              std::optional<int> bombCount = {}) {
        if (rotateCount) store.SetInt(BoosterController::PREFS_ROTATE_COUNT, *rotateCount);
        if (switchCount) store.SetInt(BoosterController::PREFS_SWITCH_COUNT, *switchCount);
        if (bombCount) store.SetInt(BoosterController::PREFS_BOMB_COUNT, *bombCount);
        controller->Init();
        // Reads out the sounds made so far, so that later checks see only those caused by the
        // test.
        Sounds();
    }
    int Count(BoosterType type) const {
        // Anything other than SWITCH and BOMB reads the rotate count, so callers should pass only
        // the three types in kTypes.
        return type == BoosterType::SWITCH ? controller->switchRemainingCount()
               : type == BoosterType::BOMB ? controller->bombRemainingCount()
                                           : controller->rotateRemainingCount();
    }
    // The nodes of a template that are out of the pool now.
    std::vector<Node*> Out(const std::string& name) const {
        std::vector<Node*> out;
        // The pool keeps its nodes as children whether they are in use or not. The active flag
        // separates the two, and Free below is the counterpart for nodes waiting to be used again.
        for (const auto& child : pool->GetNode().Children())
            if (child->Name() == name && child->ActiveSelf()) out.push_back(child.get());
        return out;
    }
    std::vector<Node*> Free(const std::string& name) const {
        std::vector<Node*> free;
        for (const auto& child : pool->GetNode().Children())
            if (child->Name() == name && !child->ActiveSelf()) free.push_back(child.get());
        return free;
    }
    static bool Has(const std::vector<std::string>& names, const char* name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

void ExpectNear(Vec3 a, Vec3 b, const std::string& what) {
    // Only x and y are compared; a difference in z goes unnoticed.
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
}

}  // namespace

TEST(BoosterCounts, DefaultToThreeThreeOneAndInitStoresNone) {
    Inventory w;
    w.Init();
    EXPECT_EQ(w.controller->rotateRemainingCount(), 3);
    EXPECT_EQ(w.controller->switchRemainingCount(), 3);
    EXPECT_EQ(w.controller->bombRemainingCount(), 1);
    EXPECT_EQ(w.rotate.count->text, "3");
    EXPECT_EQ(w.switcher.count->text, "3");
    EXPECT_EQ(w.bomb.count->text, "1");
    // The defaults are held and shown but not written, so a key exists only once a count has
    // changed.
    for (BoosterType type : kTypes)
        EXPECT_FALSE(w.store.HasKey(Inventory::KeyFor(type))) << BoosterTypeName(type);
    EXPECT_FALSE(w.controller->enabledRotate());
    EXPECT_FALSE(w.controller->enabledBomb());
    EXPECT_EQ(w.chest->CurrentState(), "chest_idle");
}

TEST(BoosterCounts, StoredCountsShowOnTheirButtons) {
    Inventory w;
    // The arguments are the rotate, switch and bomb counts in that order. The zero in the middle
    // checks that a stored 0 is kept and not taken for a missing value, which would read as 3.
    w.Init(5, 0, 2);
    EXPECT_EQ(w.controller->rotateRemainingCount(), 5);
    EXPECT_EQ(w.controller->switchRemainingCount(), 0);
    EXPECT_EQ(w.controller->bombRemainingCount(), 2);
    EXPECT_EQ(w.rotate.count->text, "5");
    EXPECT_EQ(w.switcher.count->text, "0");
    EXPECT_EQ(w.bomb.count->text, "2");
    // A turn is available exactly where the count is above zero.
    EXPECT_FALSE(w.controller->IsAvailableSwitchTurn());
    EXPECT_TRUE(w.controller->IsAvailableRotateTurn());
    EXPECT_TRUE(w.controller->IsAvailableBombTurn());
}

TEST(BoosterCounts, EveryChangeIsStoredAndShownAndNeverGoesBelowZero) {
    const struct {
        const char* name;
        BoosterType type;
        int start;
        std::function<void(BoosterController&)> change;
        int expected;
    } cases[] = {
        {"rotate spent", BoosterType::ROTATE, 3, &BoosterController::HandleJustUsedRotatedBlock, 2},
        {"rotate spent at 0", BoosterType::ROTATE, 0,
         &BoosterController::HandleJustUsedRotatedBlock, 0},
        {"switch spent", BoosterType::SWITCH, 3, &BoosterController::UseBoosterSwitch, 2},
        {"switch spent at 0", BoosterType::SWITCH, 0, &BoosterController::UseBoosterSwitch, 0},
        {"bomb spent", BoosterType::BOMB, 1, &BoosterController::ConfirmUsedBomb, 0},
        {"bomb spent at 0", BoosterType::BOMB, 0, &BoosterController::ConfirmUsedBomb, 0},
        {"rotate video", BoosterType::ROTATE, 3, &BoosterController::RewardRotateByWatchingVideo,
         4},
        {"switch video", BoosterType::SWITCH, 0, &BoosterController::RewardSwitchByWatchingVideo,
         1},
        {"bomb video", BoosterType::BOMB, 1, &BoosterController::RewardBombByWatchingVideo, 2},
    };
    // Every case gets a fresh world, so the keys of the other two boosters are absent unless the
    // change under test wrongly writes them.
    for (const auto& c : cases) {
        Inventory w;
        const char* key = Inventory::KeyFor(c.type);
        // Stored directly and before Init, so the key of the tested booster exists from the start,
        // while the other keys don't.
        w.store.SetInt(key, c.start);
        w.Init();
        // The table holds member functions wrapped in std::function, so the controller is passed
        // as their argument.
        c.change(*w.controller);
        EXPECT_EQ(w.Count(c.type), c.expected) << c.name;
        EXPECT_EQ(w.store.GetInt(key), c.expected) << c.name;
        EXPECT_EQ(w.ButtonFor(c.type).count->text, std::to_string(c.expected)) << c.name;
        for (BoosterType other : kTypes) {
            if (other != c.type) {
                EXPECT_FALSE(w.store.HasKey(Inventory::KeyFor(other))) << c.name;
            }
        }
    }
}

// A count the game never stores: below zero it reads as 0, and counting on from the top of the
// range stays there, by a video or by a chest, held and stored.
TEST(BoosterCounts, BadStoredCountsReadAsTheNearestSoundOneAndAddWithoutWrapping) {
    // The top of the 32-bit range: adding one to it would overflow, so a reward has to leave it as
    // it is.
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    const struct {
        const char* name;
        BoosterType type;
        std::function<void(engine::Store&, const char*)> store;
        int read;
        bool logged;
        std::function<void(Inventory&)> add;
        int added;
    } cases[] = {
        {"negative, then a video", BoosterType::ROTATE,
         [](engine::Store& s, const char* key) { s.SetInt(key, -2); }, 0, true,
         [](Inventory& w) { w.controller->RewardRotateByWatchingVideo(); }, 1},
        {"text, then a video", BoosterType::BOMB,
         [](engine::Store& s, const char* key) { s.SetString(key, "2"); }, 1, true,
         [](Inventory& w) { w.controller->RewardBombByWatchingVideo(); }, 2},
        {"the most, then a video", BoosterType::SWITCH,
         [](engine::Store& s, const char* key) { s.SetInt(key, kMax); }, kMax, false,
         [](Inventory& w) { w.controller->RewardSwitchByWatchingVideo(); }, kMax},
        {"the most, then a chest", BoosterType::BOMB,
         [](engine::Store& s, const char* key) { s.SetInt(key, kMax); }, kMax, false,
         [](Inventory& w) { w.controller->HandleOnRewardingBooster(BoosterType::BOMB); }, kMax},
    };
    for (const auto& c : cases) {
        Inventory w;
        const char* key = Inventory::KeyFor(c.type);
        c.store(w.store, key);
        // Capture is switched on and emptied before Init, because Init is where a bad count is
        // read and reported.
        Logger::SetCapture(true);
        Logger::TakeCapturedLines();
        w.Init();
        // The bare row has no offer popup, which Init also says.
        std::vector<std::string> lines;
        // Keeps only lines that mention a stored key, so other messages can't disturb the count.
        for (const std::string& line : Logger::TakeCapturedLines())
            if (line.find("prefs_") != std::string::npos) lines.push_back(line);
        // Switched off before the first assertion that can end the test, so a failure doesn't
        // leave capture on for the tests that follow.
        Logger::SetCapture(false);
        // A bad value is reported once. The largest value is valid, so it must pass without a
        // line.
        ASSERT_EQ(lines.size(), c.logged ? 1u : 0u) << c.name;
        if (c.logged) {
            EXPECT_NE(lines[0].find(key), std::string::npos) << lines[0];
        }
        // A negative count becomes 0, but text under the bomb's key reads as the default 1,
        // although the text itself is "2".
        EXPECT_EQ(w.Count(c.type), c.read) << c.name;
        EXPECT_EQ(w.ButtonFor(c.type).count->text, std::to_string(c.read)) << c.name;

        c.add(w);
        EXPECT_EQ(w.store.GetInt(key), c.added) << c.name << ": stored at once";
        // A chest grants its booster 270 frames after the start, so 300 frames cover that case as
        // well as the video.
        w.Frames(300);
        EXPECT_EQ(w.Count(c.type), c.added) << c.name;
        EXPECT_EQ(w.store.GetInt(key), c.added) << c.name;
        EXPECT_EQ(w.ButtonFor(c.type).count->text, std::to_string(c.added)) << c.name;
        for (BoosterType other : kTypes) {
            if (other != c.type) {
                // The other two boosters keep their defaults, 3 for rotate and switch and 1 for
                // the bomb.
                EXPECT_EQ(w.Count(other), other == BoosterType::BOMB ? 1 : 3) << c.name;
            }
        }
    }
}

TEST(BoosterRotateMode, SelectingTogglesItAndTheHighlightFollows) {
    Inventory w;
    // Two turns are enough to see both outcomes: going from 2 to 1 keeps the mode on, going from 1
    // to 0 ends it.
    w.Init(2);
    w.controller->SelectBoosterRotate();
    EXPECT_TRUE(w.controller->enabledRotate());
    EXPECT_TRUE(w.rotate.highlight->enabled);
    w.controller->SelectBoosterRotate();
    EXPECT_FALSE(w.controller->enabledRotate());
    EXPECT_FALSE(w.rotate.highlight->enabled);

    // Spending keeps the mode on while turns are left, and ends it with the last.
    w.controller->SelectBoosterRotate();
    w.controller->HandleJustUsedRotatedBlock();
    EXPECT_TRUE(w.controller->enabledRotate());
    w.controller->HandleJustUsedRotatedBlock();
    EXPECT_EQ(w.controller->rotateRemainingCount(), 0);
    EXPECT_FALSE(w.controller->enabledRotate());
    EXPECT_FALSE(w.rotate.highlight->enabled);

    w.controller->SelectBoosterRotate();
    EXPECT_FALSE(w.controller->enabledRotate()) << "no turns left: the mode stays off";
    EXPECT_FALSE(w.rotate.highlight->enabled);
}

TEST(BoosterBombMode, ArmsItsButtonAndLocksTheOtherTwoUntilPutAwayOrSpent) {
    const struct {
        const char* name;
        std::function<void(BoosterController&)> end;
        int bombsAfter;
    } cases[] = {{"cancelled", &BoosterController::CancelBoosterBomb, 1},
                 {"confirmed", &BoosterController::ConfirmUsedBomb, 0}};
    for (const auto& c : cases) {
        Inventory w;
        w.Init();
        // Taken while the button is still free, because the point is needed twice: it must hit
        // nothing while the bomb is armed and hit the same collider again afterwards.
        const engine::Vec2 rotateAt = w.rotate.collider->WorldCenter();
        w.controller->UseBoosterBomb();
        EXPECT_TRUE(w.controller->enabledBomb()) << c.name;
        EXPECT_FALSE(w.bomb.info->ActiveSelf()) << c.name;
        EXPECT_TRUE(w.bomb.cancel->enabled) << c.name;
        EXPECT_TRUE(w.bomb.highlight->enabled) << c.name;
        EXPECT_TRUE(w.bomb.collider->enabled) << "the bomb can still be put away";
        // The bomb button is left out of this loop. Its collider stays on, because the player
        // cancels through the same button.
        for (BoosterWorld::Button* b : {&w.rotate, &w.switcher}) {
            EXPECT_FALSE(b->collider->enabled) << c.name;
            EXPECT_FALSE(b->button->IsEnabled()) << c.name;
            EXPECT_TRUE(b->disabled->enabled) << c.name;
        }
        EXPECT_EQ(engine::BoxCollider2D::OverlapPoint(w.world.scene.get(), rotateAt), nullptr)
            << c.name;

        // Both ways out must restore the buttons alike. They differ only in the count: cancelling
        // keeps the one bomb, confirming takes it to 0.
        c.end(*w.controller);
        EXPECT_FALSE(w.controller->enabledBomb()) << c.name;
        EXPECT_TRUE(w.bomb.info->ActiveSelf()) << c.name;
        EXPECT_FALSE(w.bomb.cancel->enabled) << c.name;
        EXPECT_FALSE(w.bomb.highlight->enabled) << c.name;
        for (BoosterWorld::Button* b : {&w.rotate, &w.switcher}) {
            EXPECT_TRUE(b->collider->enabled) << c.name;
            EXPECT_FALSE(b->disabled->enabled) << c.name;
        }
        EXPECT_EQ(engine::BoxCollider2D::OverlapPoint(w.world.scene.get(), rotateAt),
                  w.rotate.collider)
            << c.name;
        EXPECT_EQ(w.controller->bombRemainingCount(), c.bombsAfter) << c.name;
        // Cancelling changes no count and so writes nothing, while confirming stores the 0. The
        // key's presence therefore tells the two endings apart.
        EXPECT_EQ(w.store.HasKey(BoosterController::PREFS_BOMB_COUNT), c.bombsAfter == 0)
            << c.name << ": only a spent bomb is stored";
    }
}

TEST(BoosterButtons, DisableAllLocksEveryButtonAndEnableAllFreesThem) {
    Inventory w;
    w.Init();
    // Despite its name, the call acts on all three buttons, and EnableAllRotate is its
    // counterpart. The plus signs are hidden with the lock and come back with the release.
    w.controller->DisableAllRotate();
    for (BoosterWorld::Button* b : {&w.rotate, &w.switcher, &w.bomb}) {
        EXPECT_FALSE(b->collider->enabled);
        EXPECT_TRUE(b->disabled->enabled);
        EXPECT_FALSE(b->plus->ActiveSelf());
    }
    w.controller->EnableAllRotate();
    for (BoosterWorld::Button* b : {&w.rotate, &w.switcher, &w.bomb}) {
        EXPECT_TRUE(b->collider->enabled);
        EXPECT_FALSE(b->disabled->enabled);
        EXPECT_TRUE(b->plus->ActiveSelf());
    }
}

TEST(BoosterRewards, AVideoAddsOneAtOnceAndFlashesOnlyItsButtonForOneAndAHalfSeconds) {
    const struct {
        BoosterType type;
        void (BoosterController::*reward)();
    } cases[] = {{BoosterType::ROTATE, &BoosterController::RewardRotateByWatchingVideo},
                 {BoosterType::SWITCH, &BoosterController::RewardSwitchByWatchingVideo},
                 {BoosterType::BOMB, &BoosterController::RewardBombByWatchingVideo}};
    // A new world per type keeps the flash and the count of one reward from showing up in the
    // check of the next.
    for (const auto& c : cases) {
        Inventory w;
        w.Init();
        const int before = w.Count(c.type);
        (w.controller->*c.reward)();
        const char* name = BoosterTypeName(c.type).data();
        EXPECT_EQ(w.Count(c.type), before + 1) << name;
        // The whole list is compared, so the reward sound must play once and no other sound may
        // play with it.
        EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"PlayGotSpin"})) << name;
        for (BoosterType t : kTypes)
            EXPECT_EQ(w.ButtonFor(t).received->ActiveSelf(), t == c.type) << name;
        // 1.5 s is 90 frames: the flash is still there after 89 and gone after one more.
        w.Frames(89);
        EXPECT_TRUE(w.ButtonFor(c.type).received->ActiveSelf()) << name;
        w.Frames(1);
        EXPECT_FALSE(w.ButtonFor(c.type).received->ActiveSelf()) << name;
    }
}

TEST(BoosterStars, FlyFromTheirCellsToTheMarkerThenCountOnTheBar) {
    Inventory w;
    w.Init();
    const Vec3 marker = w.marker->Position();
    // The cells lie at different distances from the marker, yet the stars must all land on the
    // same frame, so the flight lasts a fixed time and has no fixed speed.
    const std::vector<Vec3> cells = {{-2, 1, 0}, {0, -3, 0}, {3, 2, 0}};
    w.controller->CollectStars(cells);
    const std::vector<Node*> stars = w.Out(BoosterWorld::kStar);
    ASSERT_EQ(stars.size(), 3u);
    // The pool lists its nodes in the order they were made, so star i belongs to cell i.
    for (size_t i = 0; i < 3; ++i)
        ExpectNear(stars[i]->Position(), cells[i], "star " + std::to_string(i) + " starts");

    // The flight takes 72 frames, 1.2 s. One frame earlier there must be no sound and no counting.
    w.Frames(71);
    EXPECT_TRUE(w.Sounds().empty());
    EXPECT_FALSE(w.bar->isAnimating()) << "nothing counts before the stars arrive";
    EXPECT_EQ(w.Out(BoosterWorld::kStar).size(), 3u);
    w.Frames(1);
    // Three stars land together but play one sound, and the bar receives them as one batch of 3.
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"PlayAddStar"}));
    EXPECT_TRUE(w.bar->isAnimating());
    EXPECT_EQ(w.bar->queuedStars(), 3u);
    EXPECT_TRUE(w.Out(BoosterWorld::kStar).empty());
    ASSERT_EQ(w.pool->FreeCount(BoosterWorld::kStar), 3);
    // The stars are already back in the pool, but their nodes still exist and keep the last
    // position, so the landing point can be read here.
    for (Node* star : stars)
        ExpectNear(star->Position(), marker, "a star lands on the marker");

    // The bar works through its queue over time, so the collected number is read only after it has
    // come to rest.
    ASSERT_TRUE(w.RunUntil([&] { return !w.bar->isAnimating(); }));
    EXPECT_EQ(w.bar->chestCollectedStars(), 3);

    w.controller->CollectStars({});
    EXPECT_TRUE(w.Out(BoosterWorld::kStar).empty());
    // 80 frames are longer than a flight of 72, so a flight started by mistake would have been
    // heard by now.
    w.Frames(80);
    EXPECT_TRUE(w.Sounds().empty()) << "no stars, no flight";
}

TEST(BoosterChest, ASwitchChestGrantsItFourAndAHalfSecondsAfterItOpens) {
    Inventory w;
    // Both values are stored before Init so that the bar starts with a switch chest holding 5
    // stars. The one star added below opens it.
    w.store.SetInt(StarProgress::PREFS_CHEST_REWARD_BOOSTER_TYPE,
                   static_cast<int>(BoosterType::SWITCH));
    w.store.SetInt(StarProgress::PREFS_CHEST_COLLECTED_STARS, 5);
    engine::Random::FixClockSeed(true, 5);  // the next chest holds another booster
    w.Init();
    std::vector<int64_t> openedAt;
    // The callback notes the frame on which the reward is announced. The times below are counted
    // from that frame.
    w.bar->onRewardingBooster.push_back([&](BoosterType) { openedAt.push_back(w.Frame()); });
    w.bar->CollectedStars(1);
    ASSERT_TRUE(w.RunUntil([&] { return !openedAt.empty(); }));
    const int64_t opened = openedAt[0];
    // By the time the reward is announced, the bar already holds the type of the next chest. It
    // must differ from SWITCH here, or the bubble check at the end couldn't tell the new type from
    // the old one.
    const BoosterType next = w.bar->currentBoosterType();
    ASSERT_NE(next, BoosterType::SWITCH);
    EXPECT_EQ(w.chest->CurrentState(), "chest_open");
    EXPECT_EQ(w.chest->PlayCount("chest_open"), 1);
    // Drops the sounds made up to the opening, so the list below starts with the reward.
    w.Sounds();

    const Vec3 start = w.rewardingPoint->Position();
    const Vec3 end = w.switcher.icon->Position();
    std::vector<std::pair<int64_t, std::string>> sounds;
    Node* icon = nullptr;
    int64_t trailOn = -1;
    // Steps one frame per pass up to frame 270 after the opening, so each event is caught on its
    // exact frame. At 60 frames a second, 72 is 1.2 s, 90 is 1.5 s, 180 is 3 s and 270 is 4.5 s.
    while (w.Frame() < opened + 270) {
        w.Frames(1);
        const int64_t t = w.Frame() - opened;
        for (const std::string& s : w.Sounds())
            sounds.push_back({t, s});
        // Checked on every frame before the landing, so a grant that came early even for a moment
        // would fail.
        if (t < 270) {
            EXPECT_EQ(w.controller->switchRemainingCount(), 3) << "granted early, at " << t;
            EXPECT_FALSE(w.switcher.received->ActiveSelf()) << t;
        }
        const std::vector<Node*> out = w.Out(BoosterWorld::kSwitchIcon);
        if (t < 90) {
            EXPECT_TRUE(out.empty()) << "the icon waits for the chest, at " << t;
        }
        if (t == 90) {
            // Ends the test if the icon is missing, since out[0] is used next.
            ASSERT_EQ(out.size(), 1u);
            icon = out[0];
            ExpectNear(icon->Position(), start, "the icon leaves from the chest");
            // The icon starts at scale zero and so can't be seen on the frame it is spawned.
            EXPECT_EQ(icon->localScale, (Vec3{0, 0, 0}));
        }
        if (t == 150) ExpectNear(icon->Position(), start + Vec3{0, 0.5f, 0}, "risen");
        // Remembers only the first frame with the trail on; -1 stands for not seen yet.
        if (icon && trailOn < 0 && icon->Find("Trail")->ActiveSelf()) trailOn = t;
    }
    // The list must match in full: three sounds, each once and on its own frame, with nothing else
    // in between. The trail comes on with the flying sound at 180.
    EXPECT_EQ(sounds,
              (std::vector<std::pair<int64_t, std::string>>{
                  {72, "PlayBoxOpening"}, {180, "PlayBoosterIconFlying"}, {270, "PlayGotSpin"}}));
    EXPECT_EQ(trailOn, 180);
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->ActiveSelf()) << "the icon is back in the pool";
    // The trail must be off again when the icon goes back, or the next use would start with it
    // showing.
    EXPECT_FALSE(icon->Find("Trail")->ActiveSelf());
    ExpectNear(icon->Position(), end, "the icon lands on its button");

    EXPECT_EQ(w.controller->switchRemainingCount(), 4);
    EXPECT_EQ(w.store.GetInt(BoosterController::PREFS_SWITCH_COUNT), 4);
    EXPECT_EQ(w.switcher.count->text, "4");
    EXPECT_TRUE(w.switcher.received->ActiveSelf());
    EXPECT_EQ(w.controller->rotateRemainingCount(), 3);
    EXPECT_EQ(w.controller->bombRemainingCount(), 1);

    // The bubble tells what the next chest holds, then goes by itself.
    const engine::Sprite* nextSprite[] = {&w.rotateSprite, &w.switchSprite, &w.bombSprite};
    EXPECT_TRUE(w.popup->pIsShowing());
    EXPECT_EQ(w.popupAmount->text, "x1");
    EXPECT_EQ(w.popupIcon->sprite, nextSprite[static_cast<int>(next)]);
    w.Frames(179);
    EXPECT_TRUE(w.popup->pIsShowing());
    // The bubble still shows 179 frames after the landing. It may take one more frame to reach 3 s
    // and 18 to close, and by then it must be gone.
    w.Frames(1 + 18);
    EXPECT_FALSE(w.popup->pIsShowing());
}

TEST(BoosterChest, EachBoosterFliesToItsOwnButtonAndGrantsItsOwnCount) {
    for (BoosterType type : kTypes) {
        Inventory w;
        w.Init();
        const char* name = BoosterTypeName(type).data();
        // Calls the controller's handler directly, so neither stars nor a bar is needed to start a
        // reward.
        w.controller->HandleOnRewardingBooster(type);
        w.Frames(90);
        for (BoosterType t : kTypes)
            EXPECT_EQ(w.Out(Inventory::IconFor(t)).size(), t == type ? 1u : 0u) << name;
        // 90 + 180 = 270 frames, the moment of landing.
        w.Frames(180);
        const std::vector<Node*> back = w.Free(Inventory::IconFor(type));
        ASSERT_EQ(back.size(), 1u) << name;
        ExpectNear(back[0]->Position(), w.ButtonFor(type).icon->Position(), name);
        for (BoosterType t : kTypes) {
            // The comparison adds 1 for the rewarded type and 0 for the others: a bomb chest gives
            // 3, 3 and 2, a rotate chest 4, 3 and 1.
            EXPECT_EQ(w.Count(t), (t == BoosterType::BOMB ? 1 : 3) + (t == type)) << name;
            EXPECT_EQ(w.store.HasKey(Inventory::KeyFor(t)), t == type) << name;
        }
    }
}

TEST(BoosterChest, OverlappingFlightsEachGrantTheirBooster) {
    const struct {
        BoosterType first, second;
    } cases[] = {{BoosterType::SWITCH, BoosterType::SWITCH},
                 {BoosterType::BOMB, BoosterType::ROTATE}};
    for (const auto& c : cases) {
        Inventory w;
        w.Init();
        const std::string name = std::string(BoosterTypeName(c.first)) + " then " +
                                 std::string(BoosterTypeName(c.second));
        // Gives the count due after 0, 1 or 2 landings. For two switches it runs 3, 4, 5; for bomb
        // then rotate, the bomb goes from 1 to 2 first and rotate from 3 to 4 after it.
        auto expected = [&](BoosterType t, int grantsSoFar) {
            int count = t == BoosterType::BOMB ? 1 : 3;
            if (grantsSoFar >= 1 && c.first == t) ++count;
            if (grantsSoFar >= 2 && c.second == t) ++count;
            return count;
        };
        w.controller->HandleOnRewardingBooster(c.first);
        w.Frames(60);
        w.controller->HandleOnRewardingBooster(c.second);
        // 60 + 209 = 269, the last frame before the first landing. The second reward started at
        // frame 60 and so lands at 330, which is 60 frames after the first.
        w.Frames(209);  // the first lands 270 frames after it started
        for (BoosterType t : kTypes)
            EXPECT_EQ(w.Count(t), expected(t, 0)) << name;
        w.Frames(1);
        for (BoosterType t : kTypes)
            EXPECT_EQ(w.Count(t), expected(t, 1)) << name;
        w.Frames(60);
        for (BoosterType t : kTypes) {
            EXPECT_EQ(w.Count(t), expected(t, 2)) << name;
            // With both landed, no icon may be left outside the pool.
            EXPECT_TRUE(w.Out(Inventory::IconFor(t)).empty()) << name;
        }
    }
}

TEST(BoosterChest, AnUnknownBoosterGrantsNothing) {
    Inventory w;
    w.Init();
    w.controller->HandleOnRewardingBooster(BoosterType::UNKNOWN);
    // Longer than the 270 frames a real reward takes, so a late grant would show.
    w.Frames(300);
    for (BoosterType t : kTypes) {
        EXPECT_EQ(w.Count(t), t == BoosterType::BOMB ? 1 : 3);
        EXPECT_FALSE(w.store.HasKey(Inventory::KeyFor(t)));
        EXPECT_FALSE(w.ButtonFor(t).received->ActiveSelf());
    }
    // Only the sound of a grant is ruled out; other sounds are not checked here.
    EXPECT_FALSE(Inventory::Has(w.Sounds(), "PlayGotSpin"));
}

TEST(BoosterChest, APooledIconFliesWithoutTheTurnItWasPutAwayWith) {
    Inventory w;
    w.Init();
    // Puts a node with a turn and a large scale into the pool, as an earlier user might leave it,
    // so that the reward has to take this one.
    Node* used = w.pool->Spawn(BoosterWorld::kSwitchIcon, {});
    used->localRotation = 90;
    used->localScale = {2, 2, 2};
    w.pool->Despawn(used);

    w.controller->HandleOnRewardingBooster(BoosterType::SWITCH);
    w.Frames(90);
    // The reward must take the same node out again; with a new one the rest of the test would
    // prove nothing.
    ASSERT_EQ(w.Out(BoosterWorld::kSwitchIcon), (std::vector<Node*>{used}));
    EXPECT_EQ(used->localScale, (Vec3{0, 0, 0}));
    // Watches the turn on each frame, not just at the start. The loop ends when the icon goes back
    // to the pool, and 180 frames bound it if that never happens.
    for (int i = 0; i < 180 && used->ActiveSelf(); ++i) {
        EXPECT_EQ(used->localRotation, 0) << i;
        w.Frames(1);
    }
    // One node created in all confirms that the flight used the old one.
    EXPECT_EQ(w.pool->CreatedCount(), 1);
}
