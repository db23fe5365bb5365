/*
 * Lays out the row under the board: three booster buttons, the star bar, and the chest with its
 * popup, and hands their parts to the controllers that animate them. Each builder makes its nodes,
 * sets the starting look and stores pointers in its component, so the component depends on those
 * child nodes staying alive. Icons and stars that fly are not built here but registered as pool
 * templates, which the controller finds by the names in its definition. Positions are in units
 * relative to the row, and the constants below depend on one another to keep neighbouring press
 * boxes apart.
 */
#include "scene/BoosterRow.h"

#include <string>

#include "boosters/BoosterController.h"
#include "boosters/BoosterControllerDefinition.h"
#include "boosters/ButtonBooster.h"
#include "boosters/ChestPopup.h"
#include "boosters/FlyingBoosterIcon.h"
#include "boosters/StarProgress.h"
#include "engine/Animator.h"
#include "engine/BoxCollider2D.h"
#include "engine/Node.h"
#include "engine/ParticleEmitter.h"
#include "engine/Pool.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextRenderer.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"
#include "foundation/SceneNames.h"
#include "scene/DrawOrder.h"
#include "scene/GameAssets.h"
#include "scene/Palette.h"
#include "scene/SceneKit.h"

using namespace engine;
using SceneKit::AddSprite;

namespace {

// The face's side; the press box is set apart from it by kButtonBox.
constexpr float kButtonSize = 1.1f;
// With the step below, the three buttons stand at -4.55, -2.85 and -1.15.
constexpr float kFirstButtonX = -4.55f;
// Room between two buttons for the left one's "+" and its fingertip.
constexpr float kButtonStep = 1.7f;
// The "+" beside a button's top right shoulder, and the box that takes its presses: a
// fingertip (44 px at 450 x 800), reaching the button's face only right of its middle.
constexpr Vec3 kPlusAt{0.6f, 0.43f, 0};
// Half of it is 0.575, so around x = 0.6 the box runs from 0.025 to 1.175 off the button's middle.
// The next button's box starts at 1.7 - 0.5 = 1.2, which leaves 0.025 between them; widen either
// box or shorten the step and they overlap.
constexpr float kFingertip = 1.15f;
// The button's own box is no wider than its face, clear of the left neighbour's "+".
constexpr Vec2 kButtonBox{1.0f, 1.3f};
// The bar runs along its frame's well, 278 of the frame's 290 px at 100 px a unit; the frame
// reaches 6 px past it at each end.
constexpr float kBarLength = 2.78f;
// The bar plus a rim at each end: 2.78 + 2 * 0.06 = 2.9. Change the three together.
constexpr float kFrameLength = 2.9f;
constexpr float kRimWidth = 0.06f;
constexpr float kBarLeft = 0.31f;
constexpr Vec3 kChestAt{4.4f, 0.02f, 0};

// What differs between the buttons. The text is held by pointer and view, so it must outlive the
// call; AddTag makes its own copy of a tag.
struct ButtonLook {
    const char* name;
    const char* icon;
    std::string_view useTag, buyTag;
    float x;
    bool cancel;  // the bomb can be put away again
};

// `order` settles which box takes a press where two overlap; the "+" gets 2 against the button's
// 1.
void AddTag(Node& n, std::string_view tag, Vec2 size, int order) {
    n.SetTag(std::string(tag));
    auto& box = n.AddComponent<BoxCollider2D>();
    box.size = size;
    box.order = order;
}

ButtonBooster& BuildButton(const GameAssets& assets, Node& row, const ButtonLook& look) {
    Node& n = row.AddChild(look.name);
    n.localPosition = {look.x, 0, 0};
    AddTag(n, look.useTag, kButtonBox, 1);
    auto& button = n.AddComponent<ButtonBooster>();
    // The box was added by AddTag just above, so this lookup has to follow it.
    button.m_Collider = n.GetComponent<BoxCollider2D>();

    SpriteRenderer& glow =
        AddSprite(assets, n, "Highlight", "booster_highlight", {1.6f, 1.6f}, DrawOrder::BOOSTER);
    // The overlays start switched off, so a new button shows just its face, icon, count and "+".
    glow.enabled = false;
    button.m_HighlightRenderer = &glow;
    AddSprite(assets, n, "Face", "booster_button", {kButtonSize, kButtonSize},
              DrawOrder::BOOSTER + 1);
    SpriteRenderer& icon = AddSprite(assets, n, "Icon", look.icon, {0.7f, 0.7f},
                                     DrawOrder::BOOSTER + 2, {0, 0.03f, 0});
    button._boosterIconTransform = &icon.GetNode();
    SpriteRenderer& grey = AddSprite(assets, n, "Disable", "booster_disabled",
                                     {kButtonSize, kButtonSize}, DrawOrder::BOOSTER + 3);
    grey.enabled = false;
    button.m_DisableRenderer = &grey;
    // Buttons without this keep the field at its default, so code that uses it must allow for
    // that. The mark has the same place and order as the count's badge, and the two would lie on
    // each other if shown at once.
    if (look.cancel) {
        SpriteRenderer& cancel = AddSprite(assets, n, "Cancel", "booster_cancel", {0.5f, 0.5f},
                                           DrawOrder::BOOSTER + 4, {0.36f, -0.34f, 0});
        cancel.enabled = false;
        button.m_CancelButtonRenderer = &cancel;
    }

    Node& info = n.AddChild("Info");
    info.localPosition = {0.36f, -0.34f, 0};
    // Big enough that the count reads at 10 px in the smallest window.
    AddSprite(assets, info, "Badge", "booster_badge", {0.48f, 0.48f}, DrawOrder::BOOSTER + 4);
    Node& count = info.AddChild("Count");
    count.localPosition = {0, -0.005f, 0};
    auto& text = count.AddComponent<TextRenderer>();
    text.fontSize = 0.34f;
    text.color = Palette::CREAM;
    text.sortingOrder = DrawOrder::BOOSTER + 5;
    // The group is handed over as one node, so hiding it takes the badge and the count away
    // together.
    button.m_InfoGroupObject = &info;
    button._rotateCountText = &text;

    // The "+" takes its own presses, over the button's.
    Node& plus = n.AddChild("Plus");
    plus.localPosition = kPlusAt;
    AddSprite(assets, plus, "Face", "booster_plus", {0.42f, 0.42f}, DrawOrder::BOOSTER + 4);
    // The two boxes share the button's upper right part, from 0.025 to 0.5 across, which is why
    // this one needs the higher order.
    AddTag(plus, look.buyTag, {kFingertip, kFingertip}, 2);
    button.m_PlusObject = &plus;

    SpriteRenderer& received =
        AddSprite(assets, n, "Received", "booster_received", {1.7f, 1.7f}, DrawOrder::BOOSTER + 5);
    // Here the whole node is put to sleep, not just its renderer, since the field holds the node.
    received.GetNode().SetActive(false);
    button._receivedEffect = &received.GetNode();
    return button;
}

// Frame, well, fill and rim are all pivoted at the middle of their left edge, so their widths
// count from there and the fill can grow to the right without being moved.
StarProgress& BuildStarBar(const GameAssets& assets, Node& row) {
    Node& bar = row.AddChild("StarBar");
    bar.localPosition = {kBarLeft, 0, 0};
    auto& progress = bar.AddComponent<StarProgress>();

    // Starting at -0.06 and 2.9 long, it ends at 2.84, a rim past the well's end at 2.78.
    SpriteRenderer& frame = AddSprite(assets, bar, "Frame", "star_bar_frame", {kFrameLength, 0.48f},
                                      DrawOrder::BOOSTER, {-kRimWidth, 0, 0});
    frame.pivot = {0, 0.5f};
    SpriteRenderer& well =
        AddSprite(assets, bar, "Well", "star_bar_well", {kBarLength, 0.36f}, DrawOrder::BOOSTER);
    well.pivot = {0, 0.5f};
    // No width at first: the bar is empty until StarProgress sizes it.
    SpriteRenderer& fill =
        AddSprite(assets, bar, "Fill", "star_bar_fill", {0, 0.3f}, DrawOrder::BOOSTER + 1);
    fill.pivot = {0, 0.5f};
    // The frame's rim again over the fill, which thus ends as the well does, rounded, and never
    // past the frame.
    SpriteRenderer& rim = AddSprite(assets, bar, "Rim", "star_bar_rim", {kFrameLength, 0.48f},
                                    DrawOrder::BOOSTER + 2, {-kRimWidth, 0, 0});
    rim.pivot = {0, 0.5f};
    // The progress gets this container, not the single divider made in it, which stands at the
    // container's origin.
    Node& dividers = bar.AddChild("Dividers");
    AddSprite(assets, dividers, "Divider", "star_bar_divider", {0.07f, 0.36f},
              DrawOrder::BOOSTER + 2);

    // Centred on the bar's right end.
    SpriteRenderer& glow = AddSprite(assets, bar, "Arrived", "booster_highlight", {1.3f, 1.3f},
                                     DrawOrder::BOOSTER + 3, {kBarLength, 0, 0});
    SpriteRenderer& star =
        AddSprite(assets, bar, "Star", "star", {0.62f, 0.62f}, DrawOrder::BOOSTER + 4);

    // The well, not the frame, is the measure for the fill; at 100 px a unit its 2.78 units are
    // 278 px.
    progress._containerRenderer = &well;
    progress._containerPixelsPerUnit = 100;
    progress._progressRenderer = &fill;
    progress._starTransform = &star.GetNode();
    progress._receivedStarEffectObject = &glow.GetNode();
    progress._indicatorContainer = &dividers;
    return progress;
}

// The chest bounces open, shows its light for a while and shuts again.
Animator& BuildChest(const GameAssets& assets, Node& row) {
    Node& chest = row.AddChild("Chest");
    chest.localPosition = kChestAt;
    AddTag(chest, Tags::CHEST, {1.35f, 1.25f}, 1);
    SpriteRenderer& look =
        AddSprite(assets, chest, "Sprite", "chest_closed", {1.3f, 1.14f}, DrawOrder::BOOSTER + 1);
    // Looked up once, so the states below capture plain sprite pointers and have no need of the
    // assets. `look` is captured by reference to the component itself, which lives as long as the
    // chest's node.
    const Sprite* closed = assets.Sprite("chest_closed");
    const Sprite* open = assets.Sprite("chest_open");
    Node* body = &look.GetNode();
    auto& animator = chest.AddComponent<Animator>();
    // Puts back scale and rotation as well as the picture, since the opening may be broken off in
    // the middle of a tilt or squash.
    animator.AddState("chest_idle", [&look, body, closed](Timeline&, Node&) {
        look.sprite = closed;
        body->localScale = Vec3::One();
        body->localRotation = 0;
    });
    // Starts from the same rest pose, so opening again before the last run has ended does not
    // build on a half-finished one. The tilts end at 0.48 s, and the squash follows from 0.5 s to
    // 0.65 s.
    animator.AddState("chest_open", [&look, body, closed, open](Timeline& t, Node&) {
        look.sprite = closed;
        body->localScale = Vec3::One();
        t.Insert(0, TweenRotation(*body, 8, 0.12f));
        t.Insert(0.12f, TweenRotation(*body, -8, 0.24f));
        t.Insert(0.36f, TweenRotation(*body, 0, 0.12f));
        t.Insert(0.5f, TweenScale(*body, Vec3{1.15f, 0.9f, 1}, 0.15f));
        // The picture changes at the moment the squash is deepest, and the spring back to full
        // size starts from there. The chest then stays open until 3.2 s, for 2.55 s.
        t.InsertCallback(0.65f, [&look, open] { look.sprite = open; });
        t.Insert(0.65f, TweenScale(*body, Vec3{1, 1, 1}, 0.4f).SetEase(Ease::OutBack));
        t.InsertCallback(3.2f, [&look, closed] { look.sprite = closed; });
    });
    return animator;
}

ChestPopup& BuildChestPopup(const GameAssets& assets, Node& row) {
    Node& n = row.AddChild("ChestPopup");
    // A little left of the chest's middle and above it, at x = 4.05.
    n.localPosition = {kChestAt.x - 0.35f, 1.3f, 0};
    AddSprite(assets, n, "Bubble", "chest_popup", {1.7f, 1.06f}, DrawOrder::BOOSTER_FLIGHT);
    // The rotate icon and the "x1" are starting values; the popup holds the pictures of all three
    // boosters to choose from.
    SpriteRenderer& icon = AddSprite(assets, n, "Icon", "icon_rotate", {0.6f, 0.6f},
                                     DrawOrder::BOOSTER_FLIGHT + 1, {-0.34f, 0.1f, 0});
    Node& amount = n.AddChild("Amount");
    amount.localPosition = {0.34f, 0.1f, 0};
    auto& text = amount.AddComponent<TextRenderer>();
    text.fontSize = 0.42f;
    text.text = "x1";
    text.color = Color::Rgba8(90, 44, 12);
    text.sortingOrder = DrawOrder::BOOSTER_FLIGHT + 1;
    auto& popup = n.AddComponent<ChestPopup>();
    popup._iconRenderer = &icon;
    popup._amountText = &text;
    popup._iconRotateSprite = assets.Sprite("icon_rotate");
    popup._iconSwitchSprite = assets.Sprite("icon_switch");
    popup._iconBombSprite = assets.Sprite("icon_bomb");
    return popup;
}

// The factories run long after this function has returned, so they own copies of their names and
// refer only to the assets, which must outlive the pool's use of them.
void RegisterFlyingTemplates(const GameAssets& assets, Pool& pool) {
    const std::string star(Templates::FLYING_STAR);
    pool.Register(star, [star, &assets](Node& parent) -> Node& {
        Node& n = parent.AddChild(star);
        auto& r = n.AddComponent<SpriteRenderer>();
        r.sprite = assets.Sprite("star");
        r.size = {0.7f, 0.7f};
        r.sortingOrder = DrawOrder::BOOSTER_FLIGHT;
        return n;
    });
    struct Icon {
        std::string_view name;
        const char* sprite;
    };
    for (const Icon& icon :
         {Icon{Templates::ROTATE_ICON, "icon_rotate"}, Icon{Templates::SWITCH_ICON, "icon_switch"},
          Icon{Templates::BOMB_ICON, "icon_bomb"}}) {
        // Copied out of the loop's entry, which is gone once the loop ends; the sprite's name is a
        // literal and can be kept as a pointer.
        const std::string name(icon.name);
        const char* sprite = icon.sprite;
        pool.Register(name, [name, sprite, &assets](Node& parent) -> Node& {
            Node& n = parent.AddChild(name);
            auto& r = n.AddComponent<SpriteRenderer>();
            r.sprite = assets.Sprite(sprite);
            r.size = {0.9f, 0.9f};
            r.sortingOrder = DrawOrder::BOOSTER_FLIGHT + 1;
            // Sparks left behind where the icon has been.
            Node& trail = n.AddChild("Trail");
            auto& sparks = trail.AddComponent<ParticleEmitter>();
            // Without the picture the emitter's sprite list is left as it was, so no null gets
            // into it.
            if (const Sprite* s = assets.Sprite("spark")) sparks.sprites = {s};
            sparks.colors = {Palette::GOLD, Palette::PALE_GOLD, Palette::CREAM};
            sparks.sortingOrder = DrawOrder::BOOSTER_FLIGHT;
            sparks.rate = 45;
            // Room to spare: 45 sparks a second living at most 0.6 s make about 27 at once.
            sparks.maxParticles = 40;
            sparks.lifetime = {0.35f, 0.6f};
            sparks.speed = {0.2f, 0.8f};
            sparks.size = {0.18f, 0.34f};
            sparks.spawnExtents = {0.15f, 0.15f};
            sparks.gravity = 0;
            sparks.fadeOut = true;
            sparks.shrink = true;
            // Asleep in a new icon, and handed to FlyingBoosterIcon, which has the pointer to wake
            // it.
            trail.SetActive(false);
            n.AddComponent<FlyingBoosterIcon>()._trail = &trail;
            return n;
        });
    }
    const std::string indicator(Templates::ROTATE_INDICATOR);
    pool.Register(indicator, [indicator, &assets](Node& parent) -> Node& {
        Node& n = parent.AddChild(indicator);
        // In the slot's top corner, clear of the piece in its middle.
        AddSprite(assets, n, "Badge", "rotate_indicator", {0.6f, 0.6f}, DrawOrder::ROTATE_INDICATOR,
                  {1.25f, 1.05f, 0});
        return n;
    });
}

}  // namespace

// Registers the templates and builds the row's parts as children of `bonusGroup`, then ties them
// to one controller there. The returned controller belongs to that node.
BoosterController& BuildBoosterRow(const GameAssets& assets, Node& bonusGroup, Pool& pool) {
    RegisterFlyingTemplates(assets, pool);
    // Static because the controller keeps a pointer to it, which must stay good after this
    // function returns. The names have to be those registered by RegisterFlyingTemplates, or the
    // pool would not know them.
    static const BoosterControllerDefinition definition{
        std::string(Templates::FLYING_STAR), std::string(Templates::ROTATE_ICON),
        std::string(Templates::SWITCH_ICON), std::string(Templates::BOMB_ICON)};

    auto& boosters = bonusGroup.AddComponent<BoosterController>();
    boosters._definition = &definition;
    boosters._boosterRotateButton = &BuildButton(
        assets, bonusGroup,
        {"RotateButton", "icon_rotate", Tags::USE_ROTATE, Tags::BUY_ROTATE, kFirstButtonX, false});
    boosters._boosterSwitchButton =
        &BuildButton(assets, bonusGroup,
                     {"SwitchButton", "icon_switch", Tags::USE_SWITCH, Tags::BUY_SWITCH,
                      kFirstButtonX + kButtonStep, false});
    // The one button built with a cancel mark.
    boosters._boosterBombButton =
        &BuildButton(assets, bonusGroup,
                     {"BombButton", "icon_bomb", Tags::USE_BOMB, Tags::BUY_BOMB,
                      kFirstButtonX + 2 * kButtonStep, true});
    boosters._starProgress = &BuildStarBar(assets, bonusGroup);
    boosters._chestAnimator = &BuildChest(assets, bonusGroup);
    // A bare node that marks a place, 0.55 above the chest's middle: (4.4, 0.57) in the row. It is
    // a child of the row and not of the chest, so the chest's wobble does not move it.
    Node& point = bonusGroup.AddChild("ChestRewardingPoint");
    point.localPosition = kChestAt + Vec3{0, 0.55f, 0};
    boosters._chestRewardingPoint = &point;
    boosters._chestPopup = &BuildChestPopup(assets, bonusGroup);
    return boosters;
}
