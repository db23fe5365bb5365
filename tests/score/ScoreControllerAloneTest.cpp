// The score controller on its own in a bare scene: no game, no header, no scene builder.
#include "score/ScoreController.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "engine/Store.h"
#include "foundation/PrefsUtils.h"
#include "support/TestWorld.h"

namespace {

// One call of the score callback. The defaulted comparison lets a whole list of calls be checked
// at once, order included.
struct Shown {
    int score, highscore;
    bool forceUpdate;
    bool operator==(const Shown&) const = default;
};

struct ScoreAlone : ::testing::Test {
    TestWorld world;
    engine::MemoryStore store;
    ScoreController* score = nullptr;

    // The store is set before the controller is added, so that the controller never runs against
    // any other store.
    ScoreAlone() {
        PrefsUtils::SetStore(&store);
        score = &world.Root().AddChild("ScoreController").AddComponent<ScoreController>();
    }
    // The scene goes first, while the store is still set, and only then is the pointer cleared.
    // Left to the members' own order, the store would be destroyed before the world that holds the
    // controller.
    ~ScoreAlone() override {
        world.scene.reset();
        PrefsUtils::SetStore(nullptr);
    }
};

TEST_F(ScoreAlone, AddsPointsWithNothingToShowThemAndTellsWhatShowsThemOnceSet) {
    score->AddScore(40);
    EXPECT_EQ(score->currentScore(), 40);
    EXPECT_EQ(score->highScore(), 40);

    std::vector<Shown> shown;
    // Unset until here, so the first 40 points also prove that an empty callback is tolerated and
    // that its points are not reported later.
    score->m_OnScoreChanged = [&shown](int s, int h, bool force) {
        shown.push_back({s, h, force});
    };
    score->AddScore(60);
    score->AddDropScore(3, 0);
    // Two lines and no pool to show "+300" from: the points count all the same.
    score->AddScoreText(2, {0, 0, 0}, GridElementType::Wood);
    // A stored best above the running one shows that Reset reads the store: the best goes from 403
    // to 1000, and this is the one call with the force flag set.
    store.SetInt("prefs_high_score", 1000);
    score->Reset();
    EXPECT_EQ(shown,
              (std::vector<Shown>{
                  {100, 100, false}, {103, 103, false}, {403, 403, false}, {0, 1000, true}}));
}

TEST_F(ScoreAlone, AFocusLossSavesTheScoresOnlyOnceTheyHaveLoaded) {
    // An empty optional in last or best means the key must not be in the store at all, which is
    // different from a stored zero.
    struct Case {
        const char* name;
        std::function<bool()> loaded;
        bool landing;
        std::optional<int> last, best;
    };
    const Case cases[] = {
        {"nothing says so", nullptr, false, std::nullopt, std::nullopt},
        {"still starting up", [] { return false; }, false, std::nullopt, std::nullopt},
        {"loaded", [] { return true; }, false, 25, 25},
        // A drop counts whole the moment it is made, its line included.
        {"a drop on its way", [] { return true; }, true, 125, 125},
    };
    for (const Case& c : cases) {
        // Emptied before Reset as well, so that no best from the case before is read back in.
        store.DeleteAll();
        score->Reset();
        score->m_HasLoadedScores = c.loaded;
        score->AddScore(20);
        // The landing case adds 5 for the piece and 100 for its one line at once: 20 + 5 + 100 =
        // 125. The other cases end at 25.
        if (c.landing)
            score->AddDropScore(5, 1);
        else
            score->AddScore(5);
        // Emptied again, so whatever is found below was written by the focus loss and not by the
        // calls above.
        store.DeleteAll();
        score->OnApplicationFocus(false);
        EXPECT_EQ(store.GetInt("prefs_last_score"), c.last) << c.name;
        EXPECT_EQ(store.GetInt("prefs_high_score"), c.best) << c.name;
    }
}

}  // namespace
