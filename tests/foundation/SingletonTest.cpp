/*
 * Checks that Singleton keeps one registered instance: it finds a component in the scene or
 * creates one, removes a duplicate, and forgets an instance that is destroyed. Each test builds
 * its own TestWorld and runs a frame where it needs a destruction to be carried out.
 */
#include "foundation/Singleton.h"

#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace {

class Counter : public Singleton<Counter> {
public:
    int value = 0;
};

TEST(SingletonTest, InstanceCreatesExactlyOneNamedObjectWhenNoneExists) {
    TestWorld world;
    EXPECT_FALSE(Counter::s_InstanceExists());
    Counter& a = Counter::Instance();
    Counter& b = Counter::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.GetNode().Name(), "(anonymous namespace)::Counter (Singleton)");
    int found = 0;
    for (auto* behaviour : world.scene->Behaviours())
        found += dynamic_cast<Counter*>(behaviour) != nullptr;
    EXPECT_EQ(found, 1);
}

TEST(SingletonTest, SecondInstanceDestroysItselfAndTheFirstStays) {
    TestWorld world;
    Counter& first = world.Root().AddChild("First").AddComponent<Counter>();
    world.Root().AddChild("Second").AddComponent<Counter>();
    EXPECT_EQ(&Counter::Instance(), &first);
    // The duplicate is looked for after a frame, and its whole node must be gone, not just the
    // component.
    world.Frame();
    EXPECT_EQ(world.Root().Find("Second"), nullptr);
}

TEST(SingletonTest, DestroyingTheInstanceClearsTheRegistration) {
    TestWorld world;
    Counter& first = world.Root().AddChild("First").AddComponent<Counter>();
    // The 7 marks the old object, so reading 0 later proves that a fresh one was made.
    first.value = 7;
    world.scene->Destroy(&first.GetNode());
    world.Frame();
    EXPECT_FALSE(Counter::s_InstanceExists());
    EXPECT_EQ(Counter::Instance().value, 0);  // a new one is made
}

TEST(SingletonTest, InstanceFindsAComponentAlreadyInTheScene) {
    TestWorld world;
    engine::Scene::BuildScope build(*world.scene);
    Counter& placed = world.Root().AddChild("Placed").AddComponent<Counter>();
    // Not yet awake, so not registered: the look-up finds it.
    EXPECT_EQ(&Counter::Instance(), &placed);
}

}  // namespace
