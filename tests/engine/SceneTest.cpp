/*
 * Drives a scene frame by frame and compares what its behaviours, tweens and sequences did with an
 * exact expected order. Probe behaviours append a line to one shared log from each callback they
 * override, and a test clears that log just before the step it wants to measure. The fixture owns
 * a fresh world per test and empties the log first, so a test sees its own lines alone. The later
 * tests leave the log aside and check node placement, pooling and the end of tweens whose target
 * is destroyed.
 */
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/Tween.h"
#include "support/TestWorld.h"

namespace {

// Shared by every behaviour in these tests and outliving each of them, so what one test leaves
// here would show up in the next one's comparison if the fixture did not clear it.
std::vector<std::string> g_Log;

// Writes "name.Callback" for each callback, so one vector comparison checks both which callbacks
// ran and how those of several probes interleave.
struct Probe : engine::Behaviour {
    std::string name;
    explicit Probe(std::string n) : name(std::move(n)) {}
    void Awake() override { g_Log.push_back(name + ".Awake"); }
    void OnEnable() override { g_Log.push_back(name + ".OnEnable"); }
    void Start() override { g_Log.push_back(name + ".Start"); }
    void Update() override { g_Log.push_back(name + ".Update"); }
    void LateUpdate() override { g_Log.push_back(name + ".LateUpdate"); }
    void OnDisable() override { g_Log.push_back(name + ".OnDisable"); }
    void OnDestroy() override { g_Log.push_back(name + ".OnDestroy"); }
    void OnApplicationFocus(bool f) override { g_Log.push_back(name + (f ? ".Focus" : ".Blur")); }
};

struct SceneTest : ::testing::Test {
    // The body runs after the member world is built, so lines from an earlier test and from
    // building the world are both dropped.
    SceneTest() { g_Log.clear(); }
    TestWorld world;
};

TEST_F(SceneTest, BuildDefersAwakeUntilReferencesAreSet) {
    {
        // The scope's destructor is what releases the held callbacks, so the inner braces matter:
        // the log must be empty inside them and full right after. All Awakes come before the first
        // OnEnable, so an OnEnable can rely on its neighbours being awake.
        engine::Scene::BuildScope build(*world.scene);
        world.Root().AddChild("a").AddComponent<Probe>("a");
        world.Root().AddChild("b").AddComponent<Probe>("b");
        EXPECT_TRUE(g_Log.empty());
    }
    EXPECT_EQ(g_Log, (std::vector<std::string>{"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable"}));
}

TEST_F(SceneTest, FrameRunsStartsThenUpdatesInCreationOrderThenLateUpdates) {
    world.Root().AddChild("a").AddComponent<Probe>("a");
    world.Root().AddChild("b").AddComponent<Probe>("b");
    // With no BuildScope open, Awake and OnEnable have already run inside AddComponent; clearing
    // here leaves the log to the frame alone.
    g_Log.clear();
    world.Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update",
                                               "a.LateUpdate", "b.LateUpdate"}));
}

// Tweens advance before sequences resume, so a sequence waiting on a tween's callback goes on in
// the frame the tween ends; LateUpdate comes last, to follow what both moved.
TEST_F(SceneTest, FrameRunsUpdatesThenTweensThenSequencesThenLateUpdates) {
    world.Root().AddChild("a").AddComponent<Probe>("a");
    // Gets the probe's Start out of the way, so that the measured frame logs updates alone.
    world.Frame();
    float value = 0;
    // With a duration of 0 the tween reaches its end value in the first step it gets, which is the
    // measured frame.
    world.scene->Tweens()
        .To<float>([&] { return value; }, [&](float v) { value = v; }, 1, 0)
        .OnComplete([] { g_Log.push_back("tween.Complete"); });
    auto body = []() -> engine::Sequence {
        co_await engine::NextFrame();
        g_Log.push_back("sequence.Resume");
    };
    world.scene->Sequences().Start(body());
    g_Log.clear();
    world.Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"a.Update", "tween.Complete", "sequence.Resume",
                                               "a.LateUpdate"}));
}

// Paused, the game stands still under the panel that paused it: only what runs while paused is
// updated, only tweens that are not pausable step, and no wait comes due. Resumed, all goes on
// from where it stood.
TEST_F(SceneTest, APausedSceneRunsOnlyWhatPlaysOnWhilePaused) {
    world.Root().AddChild("game").AddComponent<Probe>("game");
    world.Root().AddChild("panel").AddComponent<Probe>("panel").runsWhilePaused = true;
    // Lets both probes start before the pause, so no Start line can mix into the count below.
    world.Frame();
    float held = 0, panel = 0;
    world.scene->Tweens()
        .To<float>([&] { return held; }, [&](float v) { held = v; }, 1, 1)
        .SetEase(engine::Ease::Linear);
    world.scene->Tweens()
        .To<float>([&] { return panel; }, [&](float v) { panel = v; }, 1, 1)
        .SetEase(engine::Ease::Linear)
        .SetPausable(false);
    // Started at the moment of the pause, the 0.1 second wait would be over after 6 of the 30
    // paused frames if it counted them.
    auto body = []() -> engine::Sequence {
        co_await engine::Seconds(0.1);
        g_Log.push_back("sequence.Resume");
        co_await engine::NextFrame();
        g_Log.push_back("sequence.End");
    };
    world.scene->Sequences().Start(body());
    world.scene->SetPaused(true);
    const double pausedAt = world.Clock().Now();
    g_Log.clear();
    world.Frames(30);
    // Probe overrides LateUpdate as well, so this exact match also demands that a paused frame
    // calls no LateUpdate, not even the panel's.
    EXPECT_EQ(g_Log, std::vector<std::string>(30, "panel.Update"));
    EXPECT_EQ(held, 0);
    // Thirty frames of 1/60 second are half of the one second tween, which runs linearly from 0 to
    // 1, so the value is 0.5.
    EXPECT_NEAR(panel, 30.f / 60, 1e-4);
    EXPECT_EQ(world.Clock().Now(), pausedAt) << "game time stands still";
    EXPECT_EQ(world.scene->Tweens().ActiveCount(), 1) << "a held tween keeps nothing drawing";
    world.scene->SetPaused(false);
    g_Log.clear();
    // Six frames make up the 0.1 seconds and the seventh answers NextFrame, so both sequence lines
    // appear. The held tween has then moved 7/60, about 0.117, with nothing added for the time it
    // was paused.
    world.Frames(7);
    EXPECT_NEAR(held, 7.f / 60, 1e-4);
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "sequence.Resume"), 1);
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "sequence.End"), 1);
    EXPECT_EQ(world.scene->Tweens().ActiveCount(), 2);
}

TEST_F(SceneTest, InactiveNodesSkipUpdatesAndWakeWhenActivated) {
    engine::Node& parent = world.Root().AddChild("p");
    parent.SetActive(false);
    // Added under an inactive parent, the probe is not even woken. Its Awake comes with the first
    // activation, inside SetActive itself rather than in the next frame.
    parent.AddChild("c").AddComponent<Probe>("c");
    world.Frame();
    EXPECT_TRUE(g_Log.empty());
    parent.SetActive(true);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    parent.SetActive(false);
    EXPECT_EQ(g_Log.back(), "c.OnDisable");
}

// Whether a node counts as active is kept on every node and behaviour, not looked up: moving a
// subtree or a callback that hides its own node must leave no stale answer behind.
struct HidesOwnNode : engine::Behaviour {
    void OnEnable() override { GetNode().SetActive(false); }
};

TEST_F(SceneTest, ActiveStateFollowsMovesAndCallbacksThatUndoTheChange) {
    engine::Node& off = world.Root().AddChild("off");
    off.SetActive(false);
    engine::Node& on = world.Root().AddChild("on");
    engine::Node& child = on.AddChild("child");
    // The probe sits two levels below the node that is moved, so the change of state has to travel
    // down the whole subtree to reach it.
    Probe& probe = child.AddChild("grandchild").AddComponent<Probe>("g");
    EXPECT_TRUE(probe.IsActiveAndEnabled());
    child.SetParent(&off);
    EXPECT_FALSE(child.Child(0)->ActiveInHierarchy());
    EXPECT_FALSE(probe.IsActiveAndEnabled());
    EXPECT_EQ(g_Log.back(), "g.OnDisable");
    child.SetParent(&on);
    EXPECT_TRUE(probe.IsActiveAndEnabled());

    engine::Node& fickle = world.Root().AddChild("fickle");
    fickle.SetActive(false);
    // Added while the node is inactive, so its OnEnable waits for the SetActive below. Being the
    // first component, it hides the node before the sibling and the kid have had their turn.
    fickle.AddComponent<HidesOwnNode>();
    Probe& sibling = fickle.AddComponent<Probe>("s");
    fickle.AddChild("kid").AddComponent<Probe>("k");
    g_Log.clear();
    fickle.SetActive(true);  // the first component hides the node again at once
    EXPECT_FALSE(fickle.ActiveInHierarchy());
    EXPECT_FALSE(sibling.IsActiveAndEnabled());
    world.Frame();
    // The first letter picks out the two probes. Whether they were briefly woken is left open;
    // what may not appear is Update or LateUpdate, and searching for "Update" finds both.
    for (const std::string& line : g_Log)
        if (line[0] == 's' || line[0] == 'k') {
            EXPECT_TRUE(line.find("Update") == std::string::npos) << line;
        }
}

// The frame calls only the updates a class has, its own or inherited from a base between it and
// Behaviour; a class with none still starts.
struct Updating : engine::Behaviour {
    void Update() override { g_Log.push_back("Updating.Update"); }
};
// Overrides LateUpdate alone and gets Update from Updating, so a check that looked just at the
// class's own overrides would lose the Update line.
struct InheritsUpdate : Updating {
    void LateUpdate() override { g_Log.push_back("InheritsUpdate.LateUpdate"); }
};
struct StartsOnly : engine::Behaviour {
    void Start() override { g_Log.push_back("StartsOnly.Start"); }
};

TEST_F(SceneTest, InheritedUpdatesRunAndClassesWithoutAnyStillStart) {
    world.Root().AddChild("a").AddComponent<InheritsUpdate>();
    world.Root().AddChild("b").AddComponent<StartsOnly>();
    world.Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"StartsOnly.Start", "Updating.Update",
                                               "InheritsUpdate.LateUpdate"}));
}

TEST_F(SceneTest, DestroyDuringAFrameWaitsForItsEnd) {
    engine::Node& a = world.Root().AddChild("a");
    a.AddComponent<Probe>("a");
    struct Killer : engine::Behaviour {
        engine::Node* victim = nullptr;
        void Update() override {
            if (victim) GetNode().GetScene()->Destroy(victim);
            GetNode().GetScene()->Destroy(victim);  // twice is harmless
            victim = nullptr;
        }
    };
    // The killer is created after "a", so a.Update has already run when the victim is marked. The
    // expected log then holds no a.LateUpdate, though Probe overrides it: a marked node gets its
    // OnDisable and OnDestroy and nothing between.
    world.Root().AddChild("k").AddComponent<Killer>().victim = &a;
    g_Log.clear();
    world.Frame();
    EXPECT_EQ(g_Log,
              (std::vector<std::string>{"a.Start", "a.Update", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(world.Root().Find("a"), nullptr);
}

TEST_F(SceneTest, FocusReachesEveryBehaviour) {
    world.Root().AddChild("a").AddComponent<Probe>("a");
    g_Log.clear();
    world.scene->SetFocus(false);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"a.Blur"}));
}

TEST_F(SceneTest, WorldPlacementRoundTrips) {
    engine::Node& parent = world.Root().AddChild("p");
    parent.localPosition = {2, 1, 0};
    parent.localRotation = 90;
    parent.localScale = {2, 2, 1};
    engine::Node& child = parent.AddChild("c");
    child.localPosition = {1, 0, 0};
    // Scale comes first, then rotation, then position: (1, 0) is doubled to (2, 0), turned by 90
    // degrees to (0, 2) and moved by (2, 1) to (2, 3). InverseTransformPoint undoes the steps and
    // gives (1, 0) back.
    const engine::Vec3 w = child.Position();
    EXPECT_NEAR(w.x, 2, 1e-5);
    EXPECT_NEAR(w.y, 3, 1e-5);
    const engine::Vec3 back = parent.InverseTransformPoint(w);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 0, 1e-5);
    // The second argument keeps the world position across the move, so under the root the local y
    // becomes the world's 3.
    child.SetParent(&world.Root(), true);
    EXPECT_NEAR(child.localPosition.y, 3, 1e-5);
}

TEST_F(SceneTest, PoolReusesGivenBackNodesAndIgnoresDoubleReturns) {
    auto& pool = world.Root().AddChild("Pool").AddComponent<engine::Pool>();
    pool.Register("Spark",
                  [](engine::Node& parent) -> engine::Node& { return parent.AddChild("Spark"); });
    engine::Node* a = pool.Spawn("Spark", {1, 2, 0});
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->ActiveInHierarchy());
    EXPECT_EQ(a->Position(), engine::Vec3(1, 2, 0));
    a->localRotation = 135;
    pool.Despawn(a);
    // A second entry in the free list would let two later spawns share one node, so the count has
    // to stay at 1.
    pool.Despawn(a);
    EXPECT_EQ(pool.FreeCount("Spark"), 1);
    engine::Node* b = pool.Spawn("Spark", {3, 3, 0});
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->localRotation, 0) << "a reused node comes back unturned";
    EXPECT_EQ(pool.CreatedCount(), 1);
    EXPECT_EQ(pool.Spawn("Nothing", {}), nullptr);
}

TEST_F(SceneTest, TweenCallbackNeverRunsOnADestroyedTarget) {
    engine::Node& n = world.Root().AddChild("Target");
    bool called = false;
    // The lambdas hold a plain reference to the node, so a step after its destruction would touch
    // a dead object; the life given to SetTarget is what ends the tween. It lasts 0.2 seconds, 12
    // frames: 3 run before the destruction, and the 20 after it would carry it well past its end.
    world.scene->Tweens()
        .To<float>([&n] { return n.localPosition.x; }, [&n](float v) { n.localPosition.x = v; }, 5,
                   0.2f)
        .SetTarget(n.GetLife())
        .OnComplete([&] { called = true; });
    world.Frames(3);
    world.scene->Destroy(&n);
    world.Frames(20);
    EXPECT_FALSE(called);
    EXPECT_EQ(world.scene->Tweens().ActiveCount(), 0);
}

}  // namespace
