#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/ParticleEmitter.h"
#include "engine/Pool.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Sequence.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"

namespace engine {
namespace {

template <class T>
bool Holds(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

Sequence CountFrames(int& frames) {
    for (;;) {
        co_await NextFrame();
        ++frames;
    }
}

// One of two scenes built side by side: a box at the origin with a sprite, a camera and a pool.
struct World {
    explicit World(const char* name) : scene(std::make_unique<Scene>(name)) {
        Node& box = scene->Root().AddChild("Box");
        box.SetTag(std::string(name) + " box");
        collider = &box.AddComponent<BoxCollider2D>();
        sprite = &box.AddComponent<SpriteRenderer>();
        camera = &scene->Root().AddChild("Camera").AddComponent<Camera>();
        pool = &scene->Root().AddChild("Pool").AddComponent<Pool>();
    }
    void Frame() {
        scene->Input().BeginFrame();
        scene->Clock().BeginFrame(1.f / 60.f, false);
        scene->RunFrame();
    }

    std::unique_ptr<Scene> scene;
    BoxCollider2D* collider = nullptr;
    SpriteRenderer* sprite = nullptr;
    Camera* camera = nullptr;
    Pool* pool = nullptr;
};

struct SceneServicesTest : ::testing::Test {
    World a{"A"}, b{"B"};
};

Sequence WaitHalfASecond(bool& done) {
    co_await Seconds(0.5);
    done = true;
}

TEST_F(SceneServicesTest, EachSceneAnswersForItsOwnObjectsOnly) {
    // Both boxes lie at the origin: only the asked scene's may answer.
    EXPECT_EQ(BoxCollider2D::OverlapPoint(a.scene.get(), {0, 0}), a.collider);
    EXPECT_EQ(BoxCollider2D::OverlapPoint(b.scene.get(), {0, 0}), b.collider);
    EXPECT_EQ(BoxCollider2D::FindByTag(a.scene.get(), "B box"), nullptr);
    EXPECT_EQ(BoxCollider2D::FindByTag(b.scene.get(), "B box"), b.collider);
    EXPECT_EQ(BoxCollider2D::OverlapPoint(nullptr, {0, 0}), nullptr);

    EXPECT_TRUE(Holds(a.scene->Drawables(), static_cast<Drawable*>(a.sprite)));
    EXPECT_FALSE(Holds(a.scene->Drawables(), static_cast<Drawable*>(b.sprite)));
    // Creation order is counted per scene: B's first drawable is as first as A's.
    EXPECT_EQ(a.sprite->CreationIndex(), b.sprite->CreationIndex());

    EXPECT_EQ(a.scene->MainCamera(), a.camera);
    EXPECT_EQ(Camera::MainOf(b.collider->GetNode()), b.camera);
    EXPECT_EQ(Pool::Of(a.collider->GetNode()), a.pool);
    EXPECT_EQ(b.scene->CurrentPool(), b.pool);

    Button& button = b.scene->Root().AddChild("Button").AddComponent<Button>();
    button.Click();
    EXPECT_EQ(a.scene->ClickCount(), 0u);
    EXPECT_EQ(b.scene->ClickCount(), 1u);
    a.scene->SetEventSystemEnabled(false);
    EXPECT_TRUE(b.scene->EventSystemEnabled());
}

TEST_F(SceneServicesTest, SteppingOneSceneLeavesTheOtherSceneTweensAndSequencesWhereTheyStand) {
    Node& mover = b.collider->GetNode();
    TweenLocalMove(mover, {6, 0, 0}, 0.5f).SetEase(Ease::Linear);
    int bFrames = 0, aFrames = 0;
    SequenceHandle bCount = b.scene->Sequences().Start(CountFrames(bFrames));
    SequenceHandle aCount = a.scene->Sequences().Start(CountFrames(aFrames));
    EXPECT_EQ(a.scene->Tweens().ActiveCount(), 0);
    EXPECT_EQ(b.scene->Tweens().ActiveCount(), 1);

    for (int i = 0; i < 40; ++i)
        a.Frame();
    EXPECT_EQ(aFrames, 40);
    EXPECT_EQ(bFrames, 0);
    EXPECT_EQ(mover.localPosition.x, 0);
    EXPECT_EQ(b.scene->Tweens().ActiveCount(), 1);

    // Made before B's first frame, it steps in each of B's frames: half-way after 15 of 30.
    for (int i = 0; i < 15; ++i)
        b.Frame();
    EXPECT_EQ(bFrames, 15);
    EXPECT_NEAR(mover.localPosition.x, 3, 1e-3f);
    EXPECT_EQ(aFrames, 40);
    // Killing by id or target reaches the one scene's tweens alone.
    EXPECT_EQ(a.scene->Tweens().Kill(&mover), 0);
    EXPECT_EQ(b.scene->Tweens().Kill(&mover), 1);
    aCount.Stop();
    bCount.Stop();
}

TEST_F(SceneServicesTest, TouchesKeysAndGameTimeAreEachScenesOwn) {
    const Node& inA = a.collider->GetNode();
    const Node& inB = b.collider->GetNode();
    bool bWaited = false;
    SequenceHandle wait = b.scene->Sequences().Start(WaitHalfASecond(bWaited));
    a.scene->Input().FingerDown(1, {5, 5});
    a.scene->Input().KeyPressed(Key::Escape);
    // A finger of the same id lifted in B is not A's finger.
    b.scene->Input().FingerUp(1, {5, 5});
    a.Frame();
    b.Frame();
    EXPECT_EQ(Input::Of(inA).TouchCount(), 1);
    EXPECT_TRUE(Input::Of(inA).GetKeyDown(Key::Escape));
    EXPECT_EQ(Input::Of(inB).TouchCount(), 0);
    EXPECT_FALSE(Input::Of(inB).GetKeyDown(Key::Escape));
    EXPECT_FALSE(Input::Of(inB).HasPendingEvents());

    for (int i = 0; i < 39; ++i)
        a.Frame();
    EXPECT_EQ(Input::Of(inA).GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Time::Of(inA).FrameCount(), 40);
    EXPECT_NEAR(Time::Of(inA).Now(), 40.0 / 60, 1e-5);
    EXPECT_EQ(Time::Of(inB).FrameCount(), 1);
    EXPECT_NEAR(Time::Of(inB).Now(), 1.0 / 60, 1e-6);
    // B's half second is counted in B's frames alone: A's forty do not end it.
    b.Frame();
    EXPECT_FALSE(bWaited);
    for (int i = 0; i < 28; ++i)
        b.Frame();
    EXPECT_TRUE(bWaited);
    EXPECT_EQ(Time::Of(inA).FrameCount(), 40);
    wait.Stop();

    // A node outside any scene sees nothing and no time.
    Node loose("Loose");
    EXPECT_EQ(Input::Of(loose).TouchCount(), 0);
    EXPECT_EQ(Time::Of(loose).FrameCount(), 0);
}

TEST(SceneManagerServices,
     AReplacingSceneTakesOverInputAndClockAndAFirstSceneStartsFromTheGivenClock) {
    SceneManager::Register("One", [](Scene&, std::string*) { return true; });
    SceneManager::Register("Two", [](Scene&, std::string*) { return true; });
    Time start;
    start.BeginFrame(0.25f);
    SceneManager::LoadScene("One");
    ASSERT_TRUE(SceneManager::ProcessPendingLoad(nullptr, start));
    Scene* one = SceneManager::Active();
    EXPECT_EQ(one->Clock().FrameCount(), 1);
    EXPECT_EQ(one->Clock().Now(), 0.25);
    one->Input().FingerDown(3, {1, 2});
    one->Input().BeginFrame();
    one->Input().FingerMove(3, {4, 5});
    one->Clock().BeginFrame(0.5f);

    // As the boot scene hands over to the game: the finger is still down and its move still
    // to come, and the game's time runs on.
    SceneManager::LoadScene("Two");
    ASSERT_TRUE(SceneManager::ProcessPendingLoad(nullptr));
    Scene* two = SceneManager::Active();
    ASSERT_EQ(two->Name(), "Two");
    EXPECT_EQ(two->Clock().FrameCount(), 2);
    EXPECT_EQ(two->Clock().Now(), 0.75);
    two->Input().BeginFrame();
    ASSERT_EQ(two->Input().TouchCount(), 1);
    EXPECT_EQ(two->Input().GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(two->Input().GetTouch(0).position, Vec2(4, 5));

    // Unloaded, as a restart does: what comes next starts with no touch, from the given clock.
    SceneManager::UnloadAll();
    SceneManager::LoadScene("One");
    ASSERT_TRUE(SceneManager::ProcessPendingLoad(nullptr, start));
    EXPECT_FALSE(SceneManager::Active()->Input().AnyFingerDown());
    EXPECT_EQ(SceneManager::Active()->Clock().FrameCount(), 1);
    SceneManager::UnloadAll();
}

TEST_F(SceneServicesTest, ANodeMovedUnderTheOtherScenesTreeTakesItsObjectsAlong) {
    Node& holder = b.scene->Root().AddChild("Holder");
    holder.localPosition = {10, 0, 0};
    Node& box = a.collider->GetNode();
    Node& child = box.AddChild("Spark");
    auto* sparks = &child.AddComponent<ParticleEmitter>();

    box.SetParent(&holder);
    EXPECT_EQ(box.GetScene(), b.scene.get());
    EXPECT_EQ(child.GetScene(), b.scene.get());
    EXPECT_EQ(BoxCollider2D::OverlapPoint(a.scene.get(), {0, 0}), nullptr);
    EXPECT_EQ(BoxCollider2D::OverlapPoint(b.scene.get(), {10, 0}), a.collider);
    EXPECT_FALSE(Holds(a.scene->Drawables(), static_cast<Drawable*>(a.sprite)));
    EXPECT_TRUE(Holds(b.scene->ParticleEmitters(), sparks));
    EXPECT_FALSE(Holds(a.scene->ParticleEmitters(), sparks));
    // It joins the drawing order of its new scene after what was there.
    EXPECT_GT(a.sprite->CreationIndex(), b.sprite->CreationIndex());

    // Destroyed there, it leaves nothing behind in either scene.
    b.scene->Destroy(&box);
    b.Frame();
    EXPECT_EQ(BoxCollider2D::OverlapPoint(b.scene.get(), {10, 0}), nullptr);
    EXPECT_FALSE(Holds(b.scene->ParticleEmitters(), sparks));
    EXPECT_EQ(a.scene->Colliders().size() + b.scene->Colliders().size(), 1u);
}

}  // namespace
}  // namespace engine
