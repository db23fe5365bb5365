/*
 * Starts the real game, waits for Playing and checks that the active scene holds what the name
 * constants promise. Tags are counted over the scene's whole collider list, while nodes are looked
 * up from the root by name and then asked for the component their users need. Pool templates are
 * asked for by name, without spawning them. A constant renamed on one side only, or a tag given to
 * two colliders, fails with that name in the message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "foundation/SceneNames.h"
#include "support/GameFixture.h"

namespace {

// Counts every match instead of looking one up, because a lookup that returns a single collider
// would hide a duplicate tag.
long CollidersTagged(std::string_view tag) {
    const auto& all = engine::SceneManager::Active()->Colliders();
    return std::count_if(all.begin(), all.end(), [tag](const engine::BoxCollider2D* c) {
        return c->GetNode().Tag() == tag;
    });
}

}  // namespace

// The input, the script runner and the autoplay find things by these names: the scene must give
// each of them, and each tag to one collider only, or a press lands on the wrong one.
TEST(SceneNamesTest, TheGameSceneGivesEveryNameThatIsLookedUp) {
    GameFixture g;
    // The checks below read the scene once play has begun, so there is no point in going on if
    // that state is not reached.
    ASSERT_TRUE(g.RunUntil(GameState::Playing));

    for (std::string_view tag : Tags::SELECTION_AREAS)
        EXPECT_EQ(CollidersTagged(tag), 1) << tag;
    for (std::string_view tag : {Tags::USE_ROTATE, Tags::BUY_ROTATE, Tags::USE_SWITCH,
                                 Tags::BUY_SWITCH, Tags::USE_BOMB, Tags::BUY_BOMB, Tags::CHEST})
        EXPECT_EQ(CollidersTagged(tag), 1) << tag;

    engine::Node& root = engine::SceneManager::Active()->Root();
    engine::Node* poolNode = root.FindDeep("Pool");
    // An ASSERT, since the next line calls through the pointer and a failed EXPECT would let it
    // run on null.
    ASSERT_NE(poolNode, nullptr);
    const auto* pool = poolNode->GetComponent<engine::Pool>();
    for (std::string_view name :
         {Templates::BREAK_EFFECT, Templates::FLOATING_SCORE, Templates::HIGHLIGHT_TEXT})
        EXPECT_TRUE(pool->HasTemplate(std::string(name))) << name;

    for (std::string_view name :
         {NodeNames::REPLAY_BUTTON, NodeNames::PAUSE_BUTTON, NodeNames::OFFER_WATCH_BUTTON,
          NodeNames::OFFER_CLOSE_BUTTON, NodeNames::PAUSE_SOUND_BUTTON,
          NodeNames::PAUSE_REPLAY_BUTTON, NodeNames::PAUSE_RESUME_BUTTON,
          NodeNames::PAUSE_RATE_BUTTON, NodeNames::PAUSE_POLICY_BUTTON,
          NodeNames::PAUSE_LEADERBOARD_BUTTON, NodeNames::RATE_BUTTON,
          NodeNames::REMIND_LATER_BUTTON, NodeNames::QUIT_RESUME_BUTTON,
          NodeNames::QUIT_RATE_BUTTON, NodeNames::QUIT_BUTTON}) {
        // The node and its Button are checked apart, so a failure tells a missing node from one
        // that is there but cannot be pressed.
        engine::Node* button = root.FindDeep(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_NE(button->GetComponent<engine::Button>(), nullptr) << name;
    }
    EXPECT_NE(root.FindDeep(NodeNames::CONTENTS), nullptr);
    EXPECT_NE(root.FindDeep(NodeNames::SAFE_AREA), nullptr);
}
