/*
 * Checks the star bar that fills towards a chest: what Init makes of stored values, how stars are
 * counted one by one, and when a chest opens. StarBar stores a start, initialises the bar and
 * records each opening from inside its callback. After CollectedStars the bar waits 0.8 s, then
 * counts a star in the store at once while the fill grows after it at a fixed speed. The sixth
 * star puts the stored count back to 0, opens the chest and draws the booster of the next one.
 * Seeds have to be fixed after the world is built and before Init, because the world's constructor
 * sets its own.
 */
#include "boosters/StarProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "boosters/BoosterWorld.h"
#include "engine/Random.h"
#include "foundation/Logger.h"

using engine::Vec3;

namespace {

constexpr const char* kStars = StarProgress::PREFS_CHEST_COLLECTED_STARS;
constexpr const char* kBooster = StarProgress::PREFS_CHEST_REWARD_BOOSTER_TYPE;
constexpr float kStep = StarProgress::PROGRESS_SPEED / 60.f;  // growth in one 1/60 s frame

// What the bar looked like while it announced an opening. It has to be noted inside the call,
// since the bar then moves on to the booster of the next chest.
struct Opening {
    BoosterType granted;
    BoosterType currentDuringCall;
    int storedStarsDuringCall;
    int64_t frame;
};

// The bar alone over its own store, with every chest opening recorded.
struct StarBar : BoosterWorld {
    explicit StarBar(float frameWidthPixels = 360, float pixelsPerUnit = 100)
        : BoosterWorld(frameWidthPixels, pixelsPerUnit) {
        // The callback keeps this object's address, so a StarBar must stay where it was built.
        bar->onRewardingBooster.push_back([this](BoosterType type) {
            openings.push_back({type, bar->currentBoosterType(), StoredInt(kStars, -1), Frame()});
        });
    }
    // Both values are written before the bar's Init, which reads them only then. Tests that need a
    // key to be missing call the bar's Init directly.
    void Init(int stars, BoosterType booster) {
        store.SetInt(kStars, stars);
        store.SetInt(kBooster, static_cast<int>(booster));
        bar->Init();
    }
    int StoredInt(const char* key, int absent) const { return store.GetInt(key).value_or(absent); }
    // Runs until counting has ended, keeping every stored count in the order it was written.
    std::vector<int> CountUntilIdle() {
        std::vector<int> stored;
        // The first check comes before any frame, so the list begins with the count from before: 3
        // stars plus 8 give 3, 4, 5, 0 and so on. Only changes are kept, so the repeated call at
        // the end of RunUntil adds nothing. Running out of frames fails the test.
        EXPECT_TRUE(RunUntil([&] {
            const int now = StoredInt(kStars, -1);
            if (stored.empty() || stored.back() != now) stored.push_back(now);
            return !bar->isAnimating();
        }));
        return stored;
    }
    // Predicts the bar's first draw with a separate generator of the same seed. The upper bound is
    // exclusive, so the result is 0, 1 or 2, the three real boosters.
    static int FirstDraw(uint64_t seed) { return engine::RandomGenerator(seed).Range(0, 3); }

    std::vector<Opening> openings;
};

// The marker rides on the end of the fill, so callers pass the fill's length as x. It must not
// leave the bar's own axis.
void ExpectMarker(const StarBar& w, bool shown, float x) {
    EXPECT_EQ(w.marker->ActiveSelf(), shown);
    EXPECT_NEAR(w.marker->localPosition.x, x, 1e-5f);
    EXPECT_EQ(w.marker->localPosition.y, 0);
    EXPECT_EQ(w.marker->localPosition.z, 0);
}

}  // namespace

TEST(StarProgressInit, MeasuresTheBarFromItsFrameAndLaysFiveDividersFromTheFirst) {
    const struct {
        float pixels, pixelsPerUnit, length;
    } cases[] = {{360, 100, 3.6f}, {500, 50, 10}, {240, 120, 2}};
    for (const auto& c : cases) {
        StarBar w(c.pixels, c.pixelsPerUnit);
        // Switched on by hand, so that finding it off has to be Init's work.
        w.arrived->SetActive(true);
        w.Init(0, BoosterType::ROTATE);
        EXPECT_NEAR(w.bar->containerWidth(), c.length, 1e-5f) << c.pixels;
        EXPECT_FALSE(w.arrived->ActiveSelf()) << "the arrival effect starts off";

        // One template and five copies. For a length of 3.6 the copies stand at 0.6, 1.2, 1.8, 2.4
        // and 3.0; the end of the bar gets none.
        ASSERT_EQ(w.dividers->ChildCount(), 6) << c.pixels;
        const engine::Node* first = w.dividers->Child(0);
        EXPECT_FALSE(first->ActiveSelf()) << "the first divider is only the template";
        for (int i = 1; i <= 5; ++i) {
            const engine::Node* d = w.dividers->Child(i);
            EXPECT_TRUE(d->ActiveSelf()) << i;
            EXPECT_NEAR(d->localPosition.x, c.length / 6 * static_cast<float>(i), 1e-5f) << i;
            EXPECT_EQ(d->localPosition.y, 0) << i;
            const auto* look = d->GetComponent<engine::SpriteRenderer>();
            ASSERT_NE(look, nullptr) << i;
            EXPECT_EQ(look->sprite, &w.dividerSprite) << i;
            EXPECT_EQ(look->size, (engine::Vec2{0.07f, 0.36f})) << i;
        }
        EXPECT_EQ(w.bar->indicators().size(), 6u);
    }
}

TEST(StarProgressInit, FirstStartEverDrawsTheChestBoosterAndStoresIt) {
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        StarBar w;
        // Has to follow the world's constructor, which fixes the seed to 1, and come before Init,
        // which seeds the bar's own source.
        engine::Random::FixClockSeed(true, seed);
        w.bar->Init();
        const int drawn = StarBar::FirstDraw(seed);
        seen.insert(drawn);
        EXPECT_EQ(static_cast<int>(w.bar->currentBoosterType()), drawn) << seed;
        EXPECT_EQ(w.store.GetInt(kBooster), drawn) << "stored at once, seed " << seed;
        EXPECT_FALSE(w.store.HasKey(kStars)) << "the count is only read";
        EXPECT_EQ(w.bar->chestCollectedStars(), 0);
        EXPECT_EQ(w.Fill(), 0);
        ExpectMarker(w, false, 0);
    }
    // Over the 24 seeds each booster turns up, so the comparison above cannot pass on a constant.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST(StarProgressInit, AStoredBoosterIsKeptWithoutADraw) {
    StarBar w;
    engine::Random::Seed(5);
    w.Init(2, BoosterType::BOMB);
    EXPECT_EQ(w.bar->currentBoosterType(), BoosterType::BOMB);
    EXPECT_EQ(w.store.GetInt(kBooster), 2);
    // The shared source must still give its first number for seed 5. Had Init drawn from it, this
    // would be its second.
    EXPECT_EQ(engine::Random::Range(0, 1000000), engine::RandomGenerator(5).Range(0, 1000000))
        << "the chests never draw from the source that deals the pieces";
}

// The fill is stars / 6 of 3.6 units: 3 stars give 1.8. A stored 6 is legal and shows a full bar
// that has not opened yet.
TEST(StarProgressInit, TheStoredCountShowsOnTheBarAtOnce) {
    const struct {
        int stars;
        float fill;
        bool marker;
    } cases[] = {{0, 0, false}, {1, 0.6f, true}, {3, 1.8f, true}, {6, 3.6f, true}};
    for (const auto& c : cases) {
        StarBar w;
        w.Init(c.stars, BoosterType::SWITCH);
        EXPECT_EQ(w.bar->chestCollectedStars(), c.stars);
        EXPECT_NEAR(w.Fill(), c.fill, 1e-5f) << c.stars;
        ExpectMarker(w, c.marker, c.fill);
        EXPECT_FALSE(w.bar->isAnimating());
    }
}

// Stored values the game never writes: the bar stays on the bar and the chest still opens.
TEST(StarProgressInit, AStoredCountOutsideAChestReadsAsTheNearestAndTheNextChestOpens) {
    // Out-of-range counts are clamped to 0..6. So 40 reads as 6 and one star opens the chest,
    // while -3 reads as 0 and six are needed.
    const struct {
        int stored;
        int read;
        int starsToOpen;
    } cases[] = {{40, 6, 1}, {-3, 0, 6}, {std::numeric_limits<int32_t>::max(), 6, 1}};
    for (const auto& c : cases) {
        StarBar w;
        Logger::SetCapture(true);
        // Drops whatever was captured earlier, so the lines taken after Init are its own. Exactly
        // one is expected, because the stored booster is valid and only the count is out of range.
        Logger::TakeCapturedLines();
        w.Init(c.stored, BoosterType::BOMB);
        const auto lines = Logger::TakeCapturedLines();
        Logger::SetCapture(false);
        ASSERT_EQ(lines.size(), 1u) << c.stored;
        EXPECT_NE(lines[0].find(kStars), std::string::npos) << lines[0];
        EXPECT_EQ(w.bar->chestCollectedStars(), c.read) << c.stored;
        EXPECT_NEAR(w.Fill(), 3.6f / 6 * static_cast<float>(c.read), 1e-5f) << c.stored;

        w.bar->CollectedStars(c.starsToOpen);
        w.CountUntilIdle();
        ASSERT_EQ(w.openings.size(), 1u) << c.stored;
        EXPECT_EQ(w.openings[0].granted, BoosterType::BOMB) << c.stored;
        EXPECT_EQ(w.store.GetInt(kStars), 0) << c.stored;
    }
}

TEST(StarProgressInit, AStoredBoosterThatIsNoneOfTheThreeIsDrawnAfresh) {
    // The value 3 lies just past the last real booster, 2, and the negative ones lie below the
    // first. Each is replaced by a draw and overwritten in the store, so the next start reads a
    // valid one.
    for (int stored : {3, 7, -2, std::numeric_limits<int32_t>::min()}) {
        StarBar w;
        constexpr uint64_t kSeed = 5;
        engine::Random::FixClockSeed(true, kSeed);
        Logger::SetCapture(true);
        Logger::TakeCapturedLines();
        w.store.SetInt(kBooster, stored);
        w.bar->Init();
        const auto lines = Logger::TakeCapturedLines();
        Logger::SetCapture(false);
        ASSERT_EQ(lines.size(), 1u) << stored;
        EXPECT_NE(lines[0].find(kBooster), std::string::npos) << lines[0];
        const int drawn = StarBar::FirstDraw(kSeed);
        EXPECT_EQ(static_cast<int>(w.bar->currentBoosterType()), drawn) << stored;
        EXPECT_EQ(w.store.GetInt(kBooster), drawn) << "stored at once, over " << stored;

        // Six stars from an empty bar open the chest, which shows that the drawn booster is really
        // the one granted.
        w.bar->CollectedStars(6);
        w.CountUntilIdle();
        ASSERT_EQ(w.openings.size(), 1u) << stored;
        EXPECT_EQ(static_cast<int>(w.openings[0].granted), drawn) << "the chest grants the draw";
    }
}

// The marker depends on exact zero and not on a threshold: at 1e-6 the fill is practically
// invisible, yet the marker shows. The closing 0 checks that it hides again after having been
// shown.
TEST(StarProgressUpdate, OnlyZeroHidesTheMarker) {
    StarBar w;
    w.Init(3, BoosterType::ROTATE);
    const struct {
        float progress;
        bool shown;
    } cases[] = {{0, false}, {1e-6f, true}, {0.25f, true}, {1, true}, {0, false}};
    for (const auto& c : cases) {
        w.bar->UpdateProgress(c.progress);
        EXPECT_NEAR(w.Fill(), 3.6f * c.progress, 1e-6f) << c.progress;
        ExpectMarker(w, c.shown, 3.6f * c.progress);
    }
}

TEST(StarProgressCounting, OneStarWaitsThenGrowsTheBarAtFourUnitsASecond) {
    // The growth is a speed, not a duration: a longer bar takes longer for its sixth.
    const struct {
        float pixels;
        int growthFrames;  // ceil((length / 6) / 4 s * 60)
    } cases[] = {{360, 9}, {720, 18}};
    for (const auto& c : cases) {
        StarBar w(c.pixels);
        w.Init(0, BoosterType::ROTATE);
        const float target = w.bar->containerWidth() / 6;
        w.bar->CollectedStars(1);
        EXPECT_TRUE(w.bar->isAnimating());
        // The marker appears with the call itself, at the start of the bar, although nothing has
        // been counted yet.
        ExpectMarker(w, true, 0);
        w.Frames(47);
        EXPECT_EQ(w.bar->chestCollectedStars(), 0) << "counting waits 0.8 s";
        EXPECT_EQ(w.Fill(), 0);
        // This is frame 48, the end of the 0.8 s wait. The count and the store change here at
        // once, ahead of the fill.
        w.Frames(1);
        EXPECT_EQ(w.bar->chestCollectedStars(), 1);
        EXPECT_EQ(w.store.GetInt(kStars), 1);
        // The check comes before the step, so k = 1 looks at the frame that counted the star, when
        // the fill has already grown once. For 360 pixels the sixth is 0.6 and a frame adds 4 /
        // 60, so it arrives after 9 steps. The two extra rounds show that the fill stops at the
        // target.
        for (int k = 1; k <= c.growthFrames + 2; ++k) {
            const float expected = std::min(kStep * static_cast<float>(k), target);
            EXPECT_NEAR(w.Fill(), expected, 1e-4f) << c.pixels << " growth frame " << k;
            EXPECT_NEAR(w.marker->localPosition.x, w.Fill(), 1e-6f);
            if (k == c.growthFrames - 1) {
                EXPECT_LT(w.Fill(), target - 1e-3f) << c.pixels;
            }
            w.Frames(1);
        }
        EXPECT_FALSE(w.bar->isAnimating());
        EXPECT_NEAR(w.Fill(), target, 1e-6f);
    }
}

TEST(StarProgressCounting, SixStarsFromNoneOpenTheChestOnceWithTheStoredBooster) {
    StarBar w;
    constexpr uint64_t kSeed = 5;
    ASSERT_NE(StarBar::FirstDraw(kSeed), static_cast<int>(BoosterType::SWITCH))
        << "the next chest must be told apart from this one";
    // The stored booster is valid, so Init draws nothing and the first number of this seed is left
    // for the next chest.
    engine::Random::FixClockSeed(true, kSeed);
    w.Init(0, BoosterType::SWITCH);
    w.bar->CollectedStars(6);
    const std::vector<int> stored = w.CountUntilIdle();
    // The chest opens in the game, stored, as its sixth star counts; on screen when the bar fills.
    EXPECT_EQ(stored, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));

    ASSERT_EQ(w.openings.size(), 1u);
    const Opening& o = w.openings[0];
    EXPECT_EQ(o.granted, BoosterType::SWITCH);
    EXPECT_EQ(o.currentDuringCall, BoosterType::SWITCH) << "still names the chest being opened";
    EXPECT_EQ(o.storedStarsDuringCall, 0) << "the count is back to 0 before the chest opens";
    // The next chest's booster is drawn and stored.
    const int next = StarBar::FirstDraw(kSeed);
    EXPECT_EQ(static_cast<int>(w.bar->currentBoosterType()), next);
    EXPECT_EQ(w.store.GetInt(kBooster), next);
    EXPECT_EQ(w.bar->chestCollectedStars(), 0);
    EXPECT_EQ(w.bar->queuedStars(), 0u);
    // One flight makes one sound, however many stars it brings.
    EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"PlayAddStar"}));
}

TEST(StarProgressCounting, AFullBarStaysHalfASecondAfterTheChestOpensThenEmpties) {
    StarBar w;
    w.Init(5, BoosterType::BOMB);
    w.bar->CollectedStars(1);
    // Five stars are stored, so the single new one fills the bar. The run stops on the very frame
    // of the opening, from which the half second is measured.
    ASSERT_TRUE(w.RunUntil([&] { return !w.openings.empty(); }));
    const int64_t opened = w.Frame();
    EXPECT_EQ(w.openings[0].granted, BoosterType::BOMB);
    // Checks every frame from the opening to 29 after it. The loop leaves the clock at opened +
    // 30, which is not checked, and one more frame must find the bar empty: a frame of play around
    // the 0.5 s.
    while (w.Frame() <= opened + 29) {
        EXPECT_NEAR(w.Fill(), 3.6f, 1e-6f) << w.Frame() - opened;
        ExpectMarker(w, true, 3.6f);
        w.Frames(1);
    }
    w.Frames(1);
    EXPECT_EQ(w.Fill(), 0);
    ExpectMarker(w, false, 0);
    EXPECT_FALSE(w.bar->isAnimating());
}

TEST(StarProgressCounting, EightStarsOnThreeEndAtFiveAfterOneChest) {
    StarBar w;
    w.Init(3, BoosterType::ROTATE);
    w.bar->CollectedStars(8);
    // 3 + 8 = 11 stars make one chest of 6 and leave 5. The store never holds a 6, since the sixth
    // star writes 0 straight away.
    EXPECT_EQ(w.CountUntilIdle(), (std::vector<int>{3, 4, 5, 0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(w.openings.size(), 1u);
    EXPECT_EQ(w.openings[0].granted, BoosterType::ROTATE);
    EXPECT_EQ(w.bar->chestCollectedStars(), 5);
    EXPECT_NEAR(w.Fill(), 3.0f, 1e-5f);
    ExpectMarker(w, true, w.Fill());
}

// The new star is spent on opening the full chest and does not count towards the next one, so the
// bar ends at 0 and not at 1.
TEST(StarProgressCounting, AStoredSixIsAFullChestThatTheNextStarOpens) {
    StarBar w;
    w.Init(6, BoosterType::SWITCH);
    w.bar->CollectedStars(1);
    w.CountUntilIdle();
    ASSERT_EQ(w.openings.size(), 1u);
    EXPECT_EQ(w.openings[0].granted, BoosterType::SWITCH);
    EXPECT_EQ(w.bar->chestCollectedStars(), 0);
    EXPECT_EQ(w.store.GetInt(kStars), 0);
    EXPECT_EQ(w.Fill(), 0);
}

TEST(StarProgressCounting, AFlightDuringCountingJoinsTheSameCountInOrder) {
    const struct {
        const char* name;
        int landing;           // frame of the second flight
        bool separateEffects;  // the first flight's effect is over by then
    } cases[] = {{"stars still queued", 60, false},
                 {"the queue empty, the last star still growing", 100, true}};
    for (const auto& c : cases) {
        // A long bar, so that counting outlasts the first flight's 1.5 s effect.
        StarBar w(720);
        w.Init(0, BoosterType::BOMB);
        const float sixth = w.bar->containerWidth() / 6;
        // One look at the bar per frame. Sample i belongs to frame i until the second flight
        // lands; the extra sample taken there moves the later ones up by one.
        struct Sample {
            int count;
            float fill;
            bool effect, animating;
        };
        std::vector<Sample> samples;
        auto sample = [&] {
            samples.push_back({w.bar->chestCollectedStars(), w.Fill(), w.arrived->ActiveSelf(),
                               w.bar->isAnimating()});
        };
        w.bar->CollectedStars(3);
        sample();
        for (int frame = 1; frame <= 220; ++frame) {
            w.Frames(1);
            sample();
            if (frame != c.landing) continue;
            // These two checks guard the set-up: the second flight must land while counting runs,
            // with the queue still filled in one case and already empty in the other.
            ASSERT_TRUE(w.bar->isAnimating()) << c.name;
            ASSERT_EQ(w.bar->queuedStars() == 0, c.separateEffects) << c.name;
            w.bar->CollectedStars(2);
            sample();
        }
        EXPECT_EQ(w.bar->chestCollectedStars(), 5) << c.name;
        EXPECT_EQ(w.store.GetInt(kStars), 5) << c.name;
        EXPECT_TRUE(w.openings.empty()) << c.name;
        EXPECT_EQ(w.Sounds(), (std::vector<std::string>{"PlayAddStar", "PlayAddStar"})) << c.name;
        // One star at a time, each only once the one before has arrived on the bar.
        size_t full = 0;
        // Compares neighbouring samples: the count may rise by one at most, and when it does the
        // fill must already have reached the star before. The first star is left out, as none came
        // before it.
        for (size_t i = 1; i < samples.size(); ++i) {
            const int step = samples[i].count - samples[i - 1].count;
            ASSERT_GE(step, 0) << c.name << ", sample " << i;
            ASSERT_LE(step, 1) << c.name << ", sample " << i;
            if (step == 1 && samples[i - 1].count > 0) {
                EXPECT_NEAR(samples[i - 1].fill, sixth * static_cast<float>(samples[i - 1].count),
                            1e-5f)
                    << c.name << ": star " << samples[i].count << " before the one before arrived";
            }
            // Zero means not found yet, which is unambiguous because the bar is empty in the first
            // sample. The check for it below keeps the indexing after it from starting at a wrong
            // place.
            if (!full && std::abs(samples[i].fill - 5 * sixth) < 1e-5f) full = i;
        }
        // Counting ends with the last star's arrival: no second count waits behind it.
        ASSERT_GT(full, 0u) << c.name;
        EXPECT_TRUE(samples[full].animating) << c.name;
        // Three samples after the last star arrives the bar must be idle. A second wait of 0.8 s
        // would have kept it animating for some 48 more.
        EXPECT_FALSE(samples[full + 3].animating) << c.name;
        // When the second flight lands at frame 60 the first effect is still lit, so there is no
        // gap between the two to measure.
        if (!c.separateEffects) continue;
        // Each flight lights the arrival effect for 1.5 s.
        std::vector<size_t> on, off;
        for (size_t i = 1; i < samples.size(); ++i) {
            if (samples[i].effect && !samples[i - 1].effect) on.push_back(i);
            if (!samples[i].effect && samples[i - 1].effect) off.push_back(i);
        }
        EXPECT_TRUE(samples[0].effect);
        // The first effect is lit from sample 0 and therefore has no switching-on edge. The second
        // flight lands at frame 100, whose extra sample is number 101. The effects end at frame
        // 90, and at frame 100 + 90 = 190, which is sample 191.
        EXPECT_EQ(on, (std::vector<size_t>{101}));
        EXPECT_EQ(off, (std::vector<size_t>{90, 191}));
    }
}
