/*
 * Builds a small scene of boosters for tests and wires every component by hand, in place of a
 * loaded layout. The constructor installs its own store and fixed random seeds globally, then
 * builds the pool, buttons, bar and chest, and last the controller that points at them all. Tests
 * act on the components through the raw pointers kept here, step time with Frames or RunUntil, and
 * read results from the store, the renderers and the sound record. The destructor takes the global
 * settings back, so two worlds must not overlap in time.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "boosters/BoosterController.h"
#include "boosters/BoosterControllerDefinition.h"
#include "boosters/ButtonBooster.h"
#include "boosters/ChestPopup.h"
#include "boosters/FlyingBoosterIcon.h"
#include "boosters/StarProgress.h"
#include "engine/Animator.h"
#include "engine/BoxCollider2D.h"
#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/Random.h"
#include "engine/SpriteLibrary.h"
#include "engine/SpriteRenderer.h"
#include "engine/Store.h"
#include "engine/TextRenderer.h"
#include "foundation/PrefsUtils.h"
#include "sound/SoundManager.h"
#include "sound/SoundRecord.h"
#include "support/TestWorld.h"

// The row under the board, built bare: three buttons, the star bar, the chest with its bubble,
// and a pool with the flying star and the three flying icons. Nothing is initialised, so a test
// can store a start first.
struct BoosterWorld {
    // These names are both the keys registered in the pool and the entries of the controller's
    // definition. The two uses have to agree, or the controller would ask the pool for something
    // it does not hold.
    static constexpr const char* kStar = "star";
    static constexpr const char* kRotateIcon = "rotate_icon";
    static constexpr const char* kSwitchIcon = "switch_icon";
    static constexpr const char* kBombIcon = "bomb_icon";

    // Handles to the parts of one built button. The nodes in the scene own the components, so the
    // pointers are good only until the scene is reset.
    struct Button {
        ButtonBooster* button = nullptr;
        engine::BoxCollider2D* collider = nullptr;
        engine::SpriteRenderer* highlight = nullptr;
        engine::SpriteRenderer* disabled = nullptr;
        engine::SpriteRenderer* cancel = nullptr;
        engine::Node* info = nullptr;
        engine::Node* plus = nullptr;
        engine::Node* received = nullptr;
        engine::TextRenderer* count = nullptr;
        engine::Node* icon = nullptr;
    };

    // The two sizes set the length of the star bar: 360 pixels at 100 per unit make 3.6 units. The
    // frame's height of 48 is the same in every world.
    explicit BoosterWorld(float frameWidthPixels = 360, float pixelsPerUnit = 100)
        : frame("frame", "", {frameWidthPixels, 48}) {
        // The store goes in before any component is made, so nothing built below can reach a store
        // left by another test.
        PrefsUtils::SetStore(&store);
        engine::Random::Seed(1);
        // The chests' draws, from the star bar's own source, seeded at its Init.
        engine::Random::FixClockSeed(true, 1);
        // Stays open until the constructor returns, so the nodes are created and their fields
        // wired within one scope.
        engine::Scene::BuildScope build(*world.scene);
        sound = &world.Root().AddChild("SoundManager").AddComponent<SoundManager>();
        sound->m_Record = &record;
        BuildPool();
        engine::Node& row = world.Root().AddChild("Row");
        row.localPosition = {0, -6, 0};
        rotate = BuildButton(row, "Rotate", -4);
        switcher = BuildButton(row, "Switch", -2.5f);
        bomb = BuildButton(row, "Bomb", -1);
        BuildBar(row, pixelsPerUnit);
        BuildChest(row);

        controller = &row.AddComponent<BoosterController>();
        // Filled in the order star, rotate, switch, bomb. The controller keeps a pointer to this
        // member, not to a temporary.
        definition = {kStar, kRotateIcon, kSwitchIcon, kBombIcon};
        controller->_definition = &definition;
        controller->_starProgress = bar;
        controller->_chestRewardingPoint = rewardingPoint;
        controller->_chestAnimator = chest;
        controller->_chestPopup = popup;
        controller->_boosterRotateButton = rotate.button;
        controller->_boosterSwitchButton = switcher.button;
        controller->_boosterBombButton = bomb.button;
        controller->m_Sound = sound;
        bar->m_Sound = sound;
        for (Button* b : {&rotate, &switcher, &bomb})
            b->button->m_Sound = sound;
    }
    ~BoosterWorld() {
        // The scene goes first, while the store is still installed, so a component that touches
        // its prefs on the way out finds one. Only then is the global pointer cleared, before the
        // store itself is destroyed with the members.
        world.scene.reset();
        PrefsUtils::SetStore(nullptr);
        engine::Random::FixClockSeed(false);
    }

    void Frames(int n) { world.Frames(n); }
    // Frames until the condition holds; false when it never does within the limit.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 1200) {
        // The condition is tested before each frame, so one that already holds runs no frame at
        // all. It is asked once more for the return value, so a condition with side effects must
        // bear two calls on the same frame. The default limit of 1200 frames is 20 s.
        for (int i = 0; i < maxFrames && !done(); ++i)
            world.Frame();
        return done();
    }
    int64_t Frame() const { return world.Clock().FrameCount(); }
    float Fill() const { return fill->size.x; }
    std::vector<std::string> Sounds() { return record.TakePlayedNames(); }
    // Whatever is neither SWITCH nor BOMB falls through to rotate, UNKNOWN included. KeyFor and
    // IconFor fall through in the same way, so the three agree on every type.
    Button& ButtonFor(BoosterType type) {
        return type == BoosterType::SWITCH ? switcher : type == BoosterType::BOMB ? bomb : rotate;
    }
    static const char* KeyFor(BoosterType type) {
        return type == BoosterType::SWITCH ? BoosterController::PREFS_SWITCH_COUNT
               : type == BoosterType::BOMB ? BoosterController::PREFS_BOMB_COUNT
                                           : BoosterController::PREFS_ROTATE_COUNT;
    }
    static const char* IconFor(BoosterType type) {
        return type == BoosterType::SWITCH ? kSwitchIcon
               : type == BoosterType::BOMB ? kBombIcon
                                           : kRotateIcon;
    }

    // Members are destroyed in reverse order, so the store, sprites, definition and sound record,
    // declared before the world, outlive the scene whose components point at them. Keep them above
    // it.
    engine::MemoryStore store;
    engine::Sprite frame;
    engine::Sprite rotateSprite{"rotate", "", {}}, switchSprite{"switch", "", {}},
        bombSprite{"bomb", "", {}}, dividerSprite{"divider", "", {}};
    BoosterControllerDefinition definition;
    SoundRecord record;
    TestWorld world;

    // Set by the build functions and owned by the scene. They dangle once the scene is reset.
    engine::Pool* pool = nullptr;
    Button rotate, switcher, bomb;
    StarProgress* bar = nullptr;
    engine::SpriteRenderer* fill = nullptr;
    engine::Node* marker = nullptr;
    engine::Node* arrived = nullptr;
    engine::Node* dividers = nullptr;
    engine::Animator* chest = nullptr;
    engine::Node* rewardingPoint = nullptr;
    ChestPopup* popup = nullptr;
    engine::SpriteRenderer* popupIcon = nullptr;
    engine::TextRenderer* popupAmount = nullptr;
    BoosterController* controller = nullptr;
    SoundManager* sound = nullptr;

private:
    void BuildPool() {
        pool = &world.Root().AddChild("Pool").AddComponent<engine::Pool>();
        pool->Register(kStar, [](engine::Node& parent) -> engine::Node& {
            engine::Node& n = parent.AddChild(kStar);
            n.AddComponent<engine::SpriteRenderer>();
            return n;
        });
        for (const char* name : {kRotateIcon, kSwitchIcon, kBombIcon}) {
            // The name is captured by value because the factory outlives the loop. Copying the
            // pointer is enough, as it points at a string literal.
            pool->Register(name, [name](engine::Node& parent) -> engine::Node& {
                engine::Node& n = parent.AddChild(name);
                engine::Node& trail = n.AddChild("Trail");
                // The trail starts inactive, so a test can tell when a flight has switched it on.
                trail.SetActive(false);
                n.AddComponent<FlyingBoosterIcon>()._trail = &trail;
                return n;
            });
        }
    }

    // Builds one button at x in the row and returns its handles by value. The copy stays valid
    // because it holds only pointers to components in the scene, and none into the local struct.
    Button BuildButton(engine::Node& row, const std::string& name, float x) {
        Button b;
        engine::Node& n = row.AddChild(name);
        n.localPosition = {x, 0, 0};
        b.collider = &n.AddComponent<engine::BoxCollider2D>();
        b.button = &n.AddComponent<ButtonBooster>();
        auto sprite = [&n](const char* child) {
            return &n.AddChild(child).AddComponent<engine::SpriteRenderer>();
        };
        b.highlight = sprite("Highlight");
        // The three overlays start hidden, which is the look of an enabled button that is neither
        // pulsing nor offering to cancel.
        b.highlight->enabled = false;
        b.disabled = sprite("Disable");
        b.disabled->enabled = false;
        b.cancel = sprite("Cancel");
        b.cancel->enabled = false;
        b.icon = &n.AddChild("Icon");
        b.icon->localPosition = {0, 0.1f, 0};
        b.info = &n.AddChild("Info");
        // The count hangs below the info group, so it goes with the group when that is switched
        // off. The badge and the received effect are separate children.
        b.count = &b.info->AddChild("Count").AddComponent<engine::TextRenderer>();
        b.plus = &n.AddChild("Plus");
        b.received = &n.AddChild("Received");
        ButtonBooster& button = *b.button;
        button.m_Collider = b.collider;
        button._boosterIconTransform = b.icon;
        button.m_PlusObject = b.plus;
        button.m_DisableRenderer = b.disabled;
        button.m_HighlightRenderer = b.highlight;
        button.m_InfoGroupObject = b.info;
        button.m_CancelButtonRenderer = b.cancel;
        button._rotateCountText = b.count;
        button._receivedEffect = b.received;
        return b;
    }

    void BuildBar(engine::Node& row, float pixelsPerUnit) {
        engine::Node& n = row.AddChild("StarBar");
        n.localPosition = {1, 0.5f, 0};
        bar = &n.AddComponent<StarProgress>();
        auto& frameRenderer = n.AddChild("Frame").AddComponent<engine::SpriteRenderer>();
        frameRenderer.sprite = &frame;
        fill = &n.AddChild("Fill").AddComponent<engine::SpriteRenderer>();
        // Only the width shows progress, and Fill reads it back. The height is fixed here.
        fill->size = {0, 0.3f};
        dividers = &n.AddChild("Dividers");
        // A single divider is made as the template; the bar's Init copies it to mark the sixths.
        auto& divider = dividers->AddChild("Divider").AddComponent<engine::SpriteRenderer>();
        divider.sprite = &dividerSprite;
        divider.size = {0.07f, 0.36f};
        arrived = &n.AddChild("Arrived");
        marker = &n.AddChild("Star");
        bar->_containerRenderer = &frameRenderer;
        bar->_containerPixelsPerUnit = pixelsPerUnit;
        bar->_progressRenderer = fill;
        bar->_starTransform = marker;
        bar->_receivedStarEffectObject = arrived;
        bar->_indicatorContainer = dividers;
    }

    void BuildChest(engine::Node& row) {
        engine::Node& n = row.AddChild("Chest");
        n.localPosition = {4, 0, 0};
        chest = &n.AddComponent<engine::Animator>();
        // Both states have empty timelines: the animator can be told to play them by name, but
        // nothing on the chest moves.
        chest->AddState("chest_idle", [](engine::Timeline&, engine::Node&) {});
        chest->AddState("chest_open", [](engine::Timeline&, engine::Node&) {});
        // The point is a child of the row and not of the chest, so it keeps its place whatever
        // happens to the chest's node.
        rewardingPoint = &row.AddChild("ChestRewardingPoint");
        rewardingPoint->localPosition = {4, 0.5f, 0};

        engine::Node& bubble = row.AddChild("ChestPopup");
        bubble.localPosition = {3.5f, 1.3f, 0};
        popupIcon = &bubble.AddChild("Icon").AddComponent<engine::SpriteRenderer>();
        popupAmount = &bubble.AddChild("Amount").AddComponent<engine::TextRenderer>();
        popup = &bubble.AddComponent<ChestPopup>();
        popup->_iconRenderer = popupIcon;
        popup->_amountText = popupAmount;
        popup->_iconRotateSprite = &rotateSprite;
        popup->_iconSwitchSprite = &switchSprite;
        popup->_iconBombSprite = &bombSprite;
    }
};
