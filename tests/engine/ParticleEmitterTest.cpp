/*
 * Checks how many particles an emitter keeps alive, how they fall, collide and die, and what they
 * ask of the renderer. Make sets up an emitter with fixed lifetimes and no starting speed, and the
 * tests change its fields before stepping the world. The expected counts rest on frames of a
 * sixtieth of a second. One test draws through a renderer that merely records the calls.
 */
#include "engine/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/SceneRenderer.h"
#include "engine/Screen.h"
#include "support/TestWorld.h"

namespace engine {
namespace {

struct ParticleEmitterTest : ::testing::Test {
    // A still emitter at (0, 2): particles with no speed drop straight down.
    ParticleEmitter& Make(int burst, int max = 16) {
        // The component is added before its fields are set, which works because the first burst
        // waits for the first step of the world.
        Node& n = world.Root().AddChild("Emitter");
        n.localPosition = {0, 2, 0};
        auto& e = n.AddComponent<ParticleEmitter>();
        e.burstOnEnable = burst;
        e.maxParticles = max;
        e.speed = {0, 0};
        e.lifetime = {5, 5};
        return e;
    }
    TestWorld world;
};

TEST_F(ParticleEmitterTest, BurstsOnEveryEnableAndNeverBeyondItsPool) {
    ParticleEmitter& e = Make(5, 8);
    EXPECT_EQ(e.AliveCount(), 0);  // waits for the first step, when the node is placed
    world.Frame();
    EXPECT_EQ(e.AliveCount(), 5);
    e.GetNode().SetActive(false);
    EXPECT_EQ(e.AliveCount(), 0);
    e.GetNode().SetActive(true);
    EXPECT_EQ(e.AliveCount(), 5);
    // Five are alive in a pool of 8, so just three of the hundred find room.
    e.Emit(100);
    EXPECT_EQ(e.AliveCount(), 8);
    e.Clear();
    EXPECT_EQ(e.AliveCount(), 0);
}

TEST_F(ParticleEmitterTest, RateEmitsWhileActiveOnly) {
    ParticleEmitter& e = Make(0, 64);
    e.rate = 30;
    world.Frames(60);
    // Sixty frames are one second, which at 30 a second gives about 30. With lifetimes of five
    // seconds none has died yet.
    EXPECT_NEAR(e.AliveCount(), 30, 1);
    e.GetNode().SetActive(false);
    world.Frames(60);
    e.GetNode().SetActive(true);
    EXPECT_EQ(e.AliveCount(), 0);
}

TEST_F(ParticleEmitterTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleEmitter& e = Make(4);
    e.lifetime = {0.5f, 0.5f};
    world.Frame();  // the burst
    // With the burst's own frame this makes 29 frames, about 0.48 s of a 0.5 s life. Four more
    // reach 0.55 s, past the end.
    world.Frames(28);
    EXPECT_EQ(e.AliveCount(), 4);
    world.Frames(4);
    EXPECT_EQ(e.AliveCount(), 0);
}

TEST_F(ParticleEmitterTest, FloorHitsAreReportedAtTheFloorAndStopOnceAtRest) {
    ParticleEmitter& e = Make(6);
    e.collideWithFloor = true;
    e.floorY = -1;
    std::vector<Vec3> hits;
    e.onCollision = [&hits](Vec3 where) { hits.push_back(where); };
    // The fall is three units, from y = 2 to the floor at -1, and ends within this second.
    world.Frames(60);
    EXPECT_EQ(hits.size(), 6u);  // the first landing, all at once
    world.Frames(120);           // a few smaller bounces, then they lie still
    EXPECT_GT(hits.size(), 6u);
    for (Vec3 h : hits)
        EXPECT_FLOAT_EQ(h.y, -1);
    for (const Particle& p : e.Particles()) {
        if (p.alive) {
            EXPECT_GE(p.position.y, -1);
        }
    }
    const size_t settled = hits.size();
    world.Frames(60);  // lying on the floor is not a hit
    EXPECT_EQ(hits.size(), settled);
    EXPECT_EQ(e.AliveCount(), 6);
}

TEST_F(ParticleEmitterTest, CollidersStopParticlesAndOnlyEnteringOneIsAHit) {
    Node& ground = world.Root().AddChild("Ground");
    auto& box = ground.AddComponent<BoxCollider2D>();
    box.size = {10, 2};  // top at y = 1
    ParticleEmitter& e = Make(5);
    e.collideWithColliders = true;
    int hits = 0;
    e.onCollision = [&hits](Vec3) { ++hits; };
    world.Frames(90);
    // At least one hit for each of the five particles; bounces may add more.
    EXPECT_GE(hits, 5);
    for (const Particle& p : e.Particles()) {
        if (p.alive) {
            EXPECT_GT(p.position.y, 1);
        }
    }

    // Born inside a box: it falls out through the bottom without a hit.
    e.Clear();
    // The box reaches from y = -1 to 1, so 0.5 lies inside it. The Clear above removes the old
    // particles, whose bounces would otherwise count as hits here.
    e.GetNode().localPosition = {0, 0.5f, 0};
    hits = 0;
    e.Emit(3);
    world.Frames(60);
    EXPECT_EQ(hits, 0);
    box.enabled = false;
}

TEST_F(ParticleEmitterTest, SteadyStateKeepsItsOnePool) {
    ParticleEmitter& e = Make(8, 8);
    e.rate = 120;
    e.lifetime = {0.1f, 0.3f};
    e.collideWithFloor = true;
    world.Frame();
    // The address and the capacity are kept to compare at the end: a vector that grew or was
    // replaced would show in one of them.
    const Particle* pool = e.Particles().data();
    const size_t capacity = e.Particles().capacity();
    // Fifteen frames are 0.25 s and lives last 0.1 to 0.3 s, so particles die and are replaced in
    // each round, on top of the restarts.
    for (int i = 0; i < 20; ++i) {
        e.GetNode().SetActive(false);
        e.GetNode().SetActive(true);
        world.Frames(15);
    }
    EXPECT_EQ(e.Particles().data(), pool);
    EXPECT_EQ(e.Particles().capacity(), capacity);
    EXPECT_EQ(e.Particles().size(), 8u);
}

TEST_F(ParticleEmitterTest, LeavesTheSharedGameRandomSourceAlone) {
    // The settings below give the emitter speeds, colours and places to choose at random. If it
    // took even one number from the shared source, the next one drawn there would no longer match
    // a fresh generator with the same seed.
    Random::Seed(77);
    ParticleEmitter& e = Make(10, 32);
    e.speed = {1, 3};
    e.colors = {Color::White(), Color::Black()};
    e.spawnExtents = {1, 1};
    e.rate = 50;
    world.Frames(30);
    e.Emit(5);
    RandomGenerator expected(77);
    EXPECT_EQ(Random::Range(0, 1 << 30), expected.Range(0, 1 << 30));
}

// Keeps what the draw step asks for.
struct RecordingRenderer : Renderer {
    std::vector<SpriteDraw> draws;
    Vec2Int OutputSize() const override { return {Screen::Width(), Screen::Height()}; }
    // Clearing here leaves draws with the last frame alone, so the size checks need no reset
    // between frames.
    void Begin(Color) override { draws.clear(); }
    void Draw(const SpriteDraw& d) override { draws.push_back(d); }
    void DrawText(const TextDraw&) override {}
    Vec2 MeasureText(std::string_view, float, bool) override { return {}; }
    void End() override {}
};

TEST_F(ParticleEmitterTest, DrawsEachLiveParticleWhereItIsFadingWithAge) {
    Screen::SetSize(400, 800);
    world.Root().AddChild("Camera").AddComponent<Camera>().orthographicSize = 10;
    ParticleEmitter& e = Make(3);
    e.lifetime = {1, 1};
    e.gravity = 0;
    e.size = {0.5f, 0.5f};
    world.Frame();
    RecordingRenderer r;
    SceneRenderer scene;
    world.Frames(29);  // half their lives (the burst step ages them too): still at full strength
    scene.Draw(world.scene.get(), r);
    ASSERT_EQ(r.draws.size(), 3u);
    EXPECT_NEAR(r.draws[0].color.a, 1, 0.03f);
    // That makes 45 frames, or 0.75 s of a one-second life. The alpha goes from 1 at half the life
    // to 0 at its end, so (1 - 0.75) / 0.5 leaves 0.5.
    world.Frames(15);  // three quarters
    scene.Draw(world.scene.get(), r);
    ASSERT_EQ(r.draws.size(), 3u);
    const float ppu = world.scene->MainCamera()->PixelsPerUnit();
    for (const SpriteDraw& d : r.draws) {
        EXPECT_EQ(d.sprite, nullptr);  // no sprites: solid squares
        EXPECT_FLOAT_EQ(d.w, 0.5f * ppu);
        EXPECT_NEAR(d.color.a, 0.5f, 0.03f);
        // Centred on (0, 2) in the world: the middle of the screen, two units up.
        EXPECT_NEAR(d.x + d.w / 2, 200, 0.5f);
        // Screen y grows downwards, so two units up is subtracted from the middle at 400.
        EXPECT_NEAR(d.y + d.h / 2, 400 - 2 * ppu, 0.5f);
    }
    e.GetNode().SetActive(false);
    scene.Draw(world.scene.get(), r);
    EXPECT_TRUE(r.draws.empty());
}

}  // namespace
}  // namespace engine
