#include "engine/ColliderSnapshot.h"

#include <gtest/gtest.h>

#include "engine/BoxCollider2D.h"
#include "engine/Random.h"
#include "support/TestWorld.h"

namespace engine {
namespace {

// The snapshot must answer exactly as the colliders' own tests do, under turned, scaled and
// nested nodes, overlapping boxes of equal and different order, and hidden or switched-off ones.
TEST(ColliderSnapshotTest, AgreesWithTheCollidersOwnTests) {
    TestWorld world;
    Node& parent = world.Root().AddChild("Parent");
    parent.localPosition = {1.5f, -0.5f, 0};
    parent.localRotation = 30;
    parent.localScale = {2, 0.5f, 1};
    struct BoxCase {
        Node* under;
        Vec3 position;
        float rotation;
        Vec2 scale, size, offset;
        int order;
    };
    const BoxCase cases[] = {
        {&world.Root(), {0, 0, 0}, 0, {1, 1}, {2, 2}, {0, 0}, 0},
        {&world.Root(), {0.5f, 0.5f, 0}, 45, {1, 1}, {1, 3}, {0.2f, 0}, 0},
        {&parent, {0, 1, 0}, -60, {1.5f, 1}, {1, 1}, {0, 0.5f}, 2},
        {&parent, {-1, 0, 0}, 90, {-1, 1}, {2, 1}, {0, 0}, 1},
        {&parent, {1, 0, 0}, 10, {1, 1}, {3, 3}, {0, 0}, 5},            // switched off below
        {&world.Root(), {-1, -1, 0}, 0, {0, 1}, {4, 0.4f}, {0, 0}, 9},  // squashed flat
    };
    std::vector<BoxCollider2D*> boxes;
    for (const BoxCase& s : cases) {
        Node& n = s.under->AddChild("Box");
        n.localPosition = s.position;
        n.localRotation = s.rotation;
        n.localScale = {s.scale.x, s.scale.y, 1};
        auto& c = n.AddComponent<BoxCollider2D>();
        c.size = s.size;
        c.offset = s.offset;
        c.order = s.order;
        boxes.push_back(&c);
    }
    boxes[4]->enabled = false;

    ColliderSnapshot snapshot;
    snapshot.Capture(world.scene->Colliders());
    EXPECT_EQ(snapshot.size(), 4u);  // the switched-off and the flat box take no part
    RandomGenerator rng(7);
    int hits = 0;
    for (int i = 0; i < 4000; ++i) {
        const Vec2 p{rng.Range(-4.f, 4.f), rng.Range(-4.f, 4.f)};
        const BoxCollider2D* expected = BoxCollider2D::OverlapPoint(world.scene.get(), p);
        const int got = snapshot.OverlapPoint(p);
        if (expected == boxes[5]) continue;  // the flat box's own test is meaningless
        ASSERT_EQ(got >= 0, expected != nullptr) << p.x << ", " << p.y;
        if (got < 0) continue;
        ++hits;
        EXPECT_EQ(boxes[static_cast<size_t>(got)], expected) << p.x << ", " << p.y;
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(snapshot.Contains(b, p), boxes[static_cast<size_t>(b)]->Contains(p))
                << "box " << b << " at " << p.x << ", " << p.y;
    }
    EXPECT_GT(hits, 300);  // the points did fall on the boxes

    // A hidden node's box drops out at the next capture, not before.
    boxes[2]->GetNode().SetActive(false);
    EXPECT_EQ(snapshot.size(), 4u);
    snapshot.Capture(world.scene->Colliders());
    EXPECT_EQ(snapshot.size(), 3u);
}

}  // namespace
}  // namespace engine
