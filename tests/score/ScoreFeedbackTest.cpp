// The floating score and the praise pictures: their timeline alone, then drops in the real game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/SceneManager.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextRenderer.h"
#include "score/FloatingScore.h"
#include "score/HighlightText.h"
#include "score/ScoreController.h"
#include "support/GameFixture.h"
#include "support/TestWorld.h"

namespace {

struct FloatingScoreTimeline : ::testing::Test {
    TestWorld world;
    engine::Pool* pool = nullptr;
    FloatingScoreTimeline() {
        pool = &world.Root().AddChild("Pool").AddComponent<engine::Pool>();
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

TEST_F(FloatingScoreTimeline, PopsTiltsHopsAndFallsAwayInOnePointNineSeconds) {
    FloatingScore& score = Spawn({1, 2, 0});
    engine::Node& n = score.GetNode();
    engine::TextRenderer& text = *score.m_ScoreText;
    text.color = engine::Color::Rgba8(255, 200, 0, 128);  // whatever a last use left
    score.Show(300, GridElementType::Wood);
    EXPECT_EQ(text.text, "+300");
    EXPECT_EQ(text.color, engine::Color::White());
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
    EXPECT_EQ(n.localRotation, 7);
    world.Frames(12);  // 1.4 s: the top of the hop, fading
    EXPECT_NEAR(n.Position().y, 3.5f, 1e-4);
    EXPECT_FLOAT_EQ(n.Position().x, 1);
    EXPECT_LT(text.color.a, 1);
    EXPECT_GT(text.color.a, 0);
    world.Frames(29);  // 1.883 s, still falling
    EXPECT_TRUE(n.ActiveSelf());
    EXPECT_LT(n.Position().y, 0);
    world.Frame();  // 1.9 s: back in the pool, reset but for its tilt
    EXPECT_FALSE(n.ActiveSelf());
    EXPECT_EQ(pool->FreeCount("Score"), 1);
    EXPECT_TRUE(text.text.empty());
    EXPECT_FLOAT_EQ(text.color.a, 1);
    EXPECT_EQ(n.localScale.x, 0);
    EXPECT_EQ(n.localRotation, 7);

    // The next spawn takes it, upright.
    EXPECT_EQ(&Spawn({0, 0, 0}), &score);
    EXPECT_EQ(n.localRotation, 0);
}

}  // namespace
