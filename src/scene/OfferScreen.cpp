#include "scene/OfferScreen.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"
#include "foundation/SceneNames.h"
#include "scene/DrawOrder.h"
#include "scene/GameAssets.h"
#include "scene/Palette.h"
#include "scene/SceneKit.h"
#include "screens/GUIRewardedVideoPopup.h"

using namespace engine;
using namespace SceneKit;

namespace {

constexpr Color kPlayGreen = Color::Rgba8(64, 150, 26);

// A piece's cells on the unit lattice.
using Cells = std::vector<Vec2>;

// A picture of an authored sprite, or of a stand-in until that sprite is drawn; with neither it
// stays hidden, as an image with no sprite draws a plain box.
Image& AddPicture(const GameAssets& assets, Node& parent, std::string_view name, const char* sprite,
                  Vec2 position, Vec2 size, const char* standIn = nullptr) {
    Image& image = AddImage(assets, parent, name, sprite, position, size);
    if (!image.sprite && standIn) image.sprite = assets.Sprite(standIn);
    image.enabled = image.sprite != nullptr;
    return image;
}

// A small piece of wooden cells, `cell` pixels each, that turns and grows about its middle.
Node& AddPiece(const GameAssets& assets, Node& parent, std::string_view name, Vec2 position,
               const Cells& cells, float cell) {
    Vec2 lo = cells.front(), hi = cells.front();
    for (Vec2 c : cells) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    const Vec2 middle = (lo + hi) * 0.5f;
    const Vec2 size{(hi.x - lo.x + 1) * cell, (hi.y - lo.y + 1) * cell};
    Node& piece = AddRect(parent, name, position, size).GetNode();
    for (Vec2 c : cells)
        AddPicture(assets, piece, "Cell", "cell_wood", (c - middle) * cell, {cell, cell});
    return piece;
}

// A booster button of the row under the board, smaller, with its icon.
Node& AddBoosterButton(const GameAssets& assets, Node& parent, Vec2 position, float size,
                       const char* icon, const char* iconStandIn = nullptr) {
    Node& button = AddRect(parent, "Button", position, {size, size}).GetNode();
    AddPicture(assets, button, "Face", "booster_button", {0, 0}, {size, size});
    AddPicture(assets, button, "Icon", icon, {0, size * 0.03f}, {size * 0.64f, size * 0.64f},
               iconStandIn);
    return button;
}

// The player's tap on a demonstration's button: it gives a little and springs back.
void Press(Timeline& t, float at, Node& button) {
    t.Insert(at, TweenScale(button, 0.84f, 0.08f));
    t.Insert(at + 0.08f, TweenScale(button, 1, 0.22f).SetEase(Ease::OutBack));
}

// Spin: an L piece turns a quarter at each tap on the rotate button, round to where it began.
Animator::StateBuilder BuildSpinDemo(const GameAssets& assets, Node& demo) {
    constexpr float kCell = 50;
    Node* piece =
        &AddPiece(assets, demo, "Piece", {-70, 0}, {{0, 0}, {1, 0}, {0, 1}, {0, 2}}, kCell);
    AddPicture(assets, demo, "Indicator", "rotate_indicator", {-5, 82}, {46, 46});
    Node* button =
        &AddBoosterButton(assets, demo, {120, 0}, 112, "icon_rotate", "icon_rotate_small");
    return [piece, button](Timeline& t, Node&) {
        piece->localRotation = 0;
        button->localScale = Vec3::One();
        constexpr float kQuarter = 0.9f;
        for (int k = 0; k < 4; ++k) {
            const float at = 0.3f + kQuarter * static_cast<float>(k);
            Press(t, at, *button);
            // Clockwise, as the rotate booster turns a piece in the tray.
            t.Insert(at + 0.12f, TweenRotation(*piece, -90.f * static_cast<float>(k + 1), 0.35f)
                                     .SetEase(Ease::OutBack));
        }
        t.AppendInterval(0.5f);
    };
}

// Switch: a tap on the switch button and the three pieces of a small tray shrink away, three
// others grow in their places; a second tap brings the first three back.
Animator::StateBuilder BuildSwitchDemo(const GameAssets& assets, Node& demo) {
    constexpr float kCell = 26;
    constexpr float kTrayX = 62;
    constexpr float kSlot = 104;
    Node* button = &AddBoosterButton(assets, demo, {-166, 0}, 104, "icon_switch");
    AddPicture(assets, demo, "Tray", "tray_panel", {kTrayX, 0}, {330, 126});
    const std::array<Cells, 3> first = {Cells{{0, 0}, {1, 0}, {0, 1}, {1, 1}},
                                        Cells{{0, 0}, {0, 1}, {0, 2}},
                                        Cells{{0, 0}, {1, 0}, {2, 0}, {1, 1}}};
    const std::array<Cells, 3> second = {Cells{{0, 0}, {1, 0}, {2, 0}},
                                         Cells{{0, 0}, {1, 0}, {1, 1}},
                                         Cells{{0, 0}, {0, 1}, {1, 0}, {2, 0}}};
    std::array<Node*, 3> shown{}, dealt{};
    for (size_t i = 0; i < 3; ++i) {
        const Vec2 at{kTrayX + kSlot * (static_cast<float>(i) - 1), 0};
        shown[i] = &AddPiece(assets, demo, "Piece", at, first[i], kCell);
        dealt[i] = &AddPiece(assets, demo, "Dealt", at, second[i], kCell);
    }
    return [button, shown, dealt](Timeline& t, Node&) {
        button->localScale = Vec3::One();
        for (size_t i = 0; i < 3; ++i) {
            shown[i]->localScale = Vec3::One();
            dealt[i]->localScale = Vec3{0, 0, 1};
        }
        // One tap swaps `out` for `in`, a slot at a time from the left.
        auto swap = [&t, button](float at, const std::array<Node*, 3>& out,
                                 const std::array<Node*, 3>& in) {
            Press(t, at, *button);
            for (size_t i = 0; i < 3; ++i) {
                const float stagger = 0.07f * static_cast<float>(i);
                t.Insert(at + 0.15f + stagger, TweenScale(*out[i], 0, 0.22f).SetEase(Ease::InBack));
                t.Insert(at + 0.5f + stagger, TweenScale(*in[i], 1, 0.3f).SetEase(Ease::OutBack));
            }
        };
        swap(0.5f, shown, dealt);
        swap(2.3f, dealt, shown);
        t.AppendInterval(0.6f);
    };
}

// Bomb: a bomb drops on a small board and the filled cells around it burst, then grow back.
Animator::StateBuilder BuildBombDemo(const GameAssets& assets, Node& demo) {
    constexpr int kColumns = 6, kRows = 4;
    constexpr float kCell = 40;
    constexpr Vec2 kBoard{0, -40};
    constexpr int kTargetX = 2, kTargetY = 2;
    constexpr bool kFilled[kRows][kColumns] = {
        {true, true, false, false, true, true},   // y = 0
        {false, true, true, true, false, true},   // y = 1
        {false, true, false, true, true, false},  // y = 2
        {true, false, true, true, false, false},  // y = 3
    };
    auto cellAt = [&](int x, int y) {
        return kBoard + Vec2{(static_cast<float>(x) - (kColumns - 1) * 0.5f) * kCell,
                             (static_cast<float>(y) - (kRows - 1) * 0.5f) * kCell};
    };
    std::vector<Image*> burst;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            AddPicture(assets, demo, "Slot", "cell_empty", cellAt(x, y), {kCell, kCell});
            if (!kFilled[y][x]) continue;
            Image& cell =
                AddPicture(assets, demo, "Cell", "cell_wood", cellAt(x, y), {kCell, kCell});
            // The bomb clears the cells around the one it lands on.
            if (std::abs(x - kTargetX) <= 1 && std::abs(y - kTargetY) <= 1) burst.push_back(&cell);
        }
    const Vec2 target = cellAt(kTargetX, kTargetY);
    const Vec2 drop{target.x, 122};
    Image* flash = &AddPicture(assets, demo, "Flash", "spark", target, {kCell * 2, kCell * 2});
    std::vector<Image*> stars;
    for (int i = 0; i < 4; ++i)
        stars.push_back(&AddPicture(assets, demo, "Star", "star", target, {30, 30}, "glitter"));
    RectTransform* bomb = AddPicture(assets, demo, "Bomb", "icon_bomb", drop, {64, 64})
                              .GetNode()
                              .GetComponent<RectTransform>();
    const Sprite* wood = assets.Sprite("cell_wood");
    const Sprite* lit = assets.Sprite("cell_wood_bright");
    return [burst, target, drop, flash, stars, bomb, wood, lit](Timeline& t, Node&) {
        Node& b = bomb->GetNode();
        bomb->anchoredPosition = drop;
        b.localScale = Vec3{0, 0, 1};
        flash->GetNode().localScale = Vec3{0, 0, 1};
        flash->color = Palette::PALE_GOLD;
        // The cells the bomb will clear light up as it comes down, as the board's do, and grow
        // back plain.
        auto look = [burst](const Sprite* sprite) {
            return [burst, sprite] {
                if (!sprite) return;
                for (Image* cell : burst)
                    cell->sprite = sprite;
            };
        };
        look(wood)();
        for (Image* cell : burst)
            cell->GetNode().localScale = Vec3::One();
        t.InsertCallback(0.6f, look(lit));
        t.InsertCallback(2.f, look(wood));
        t.Insert(0.1f, TweenScale(b, 1, 0.25f).SetEase(Ease::OutBack));
        t.Insert(0.5f, TweenAnchorPosition(*bomb, target, 0.35f).SetEase(Ease::InQuad));
        constexpr float kBlast = 0.97f;
        t.Insert(kBlast - 0.12f, TweenScale(b, 1.35f, 0.12f));
        t.Insert(kBlast, TweenScale(b, 0, 0.1f));
        t.Insert(kBlast, TweenScale(flash->GetNode(), 2.4f, 0.3f));
        t.Insert(kBlast + 0.05f, TweenAlpha(*flash, 0, 0.3f));
        for (size_t i = 0; i < stars.size(); ++i) {
            Image& star = *stars[i];
            RectTransform* rect = star.GetNode().GetComponent<RectTransform>();
            rect->anchoredPosition = target;
            star.GetNode().localScale = Vec3{0, 0, 1};
            star.color.a = 1;
            const Vec2 corner{i % 2 == 0 ? -1.f : 1.f, i < 2 ? 1.f : -1.f};
            t.Insert(kBlast, TweenScale(star.GetNode(), 1, 0.15f));
            t.Insert(kBlast, TweenAnchorPosition(*rect, target + corner * 78, 0.5f));
            t.Insert(kBlast + 0.25f, TweenAlpha(star, 0, 0.3f));
        }
        for (size_t i = 0; i < burst.size(); ++i) {
            const float stagger = 0.03f * static_cast<float>(i);
            Node& cell = burst[i]->GetNode();
            t.Insert(kBlast + stagger, TweenScale(cell, 0, 0.2f).SetEase(Ease::InBack));
            t.Insert(2.1f + stagger, TweenScale(cell, 1, 0.3f).SetEase(Ease::OutBack));
        }
        t.AppendInterval(0.6f);
    };
}

// The three shows, one for each booster, each in sight only while its own state plays.
Animator& BuildDemonstration(const GameAssets& assets, Node& contents) {
    struct Demo {
        const char* state;
        const char* name;
        Animator::StateBuilder (*build)(const GameAssets&, Node&);
    };
    constexpr Demo kDemos[] = {
        {"rewards_tutorial_idle", "SpinDemo", BuildSpinDemo},
        {"rewards_tutorial_switch", "SwitchDemo", BuildSwitchDemo},
        {"rewards_tutorial_bomb", "BombDemo", BuildBombDemo},
    };
    AddImage(assets, contents, "DemoInset", "gameover_inset", {0, 62}, {500, 300});
    Node& demo = AddRect(contents, "Demonstration", {0, 62}, {500, 300}).GetNode();
    auto& animator = demo.AddComponent<Animator>();
    std::vector<Node*> groups;
    for (const Demo& d : kDemos) {
        groups.push_back(&AddStretched(demo, d.name));
        groups.back()->SetActive(false);
    }
    for (size_t i = 0; i < std::size(kDemos); ++i) {
        Animator::StateBuilder play = kDemos[i].build(assets, *groups[i]);
        animator.AddState(kDemos[i].state,
                          [groups, i, play = std::move(play)](Timeline& t, Node& n) {
                              for (size_t j = 0; j < groups.size(); ++j)
                                  groups[j]->SetActive(j == i);
                              play(t, n);
                              // It shows for as long as the offer does.
                              t.SetLoops(-1);
                          });
    }
    return animator;
}

// A video's play sign before the watch button's label: a cream screen over a dark copy, and on
// it a green diamond whose left half a cream patch hides, which leaves a triangle.
void AddVideoIcon(const GameAssets& assets, Node& button, Vec2 at) {
    constexpr Vec2 kScreen{68, 50};
    constexpr float kSide = 26;               // the diamond's side
    constexpr float kHalf = kSide * 0.7071f;  // half its diagonal
    constexpr float kEdge = -kHalf / 3;       // the upright edge: so the triangle looks centred
    Node& icon = AddRect(button, "VideoIcon", at, kScreen).GetNode();
    AddImage(assets, icon, "Shadow", "white", {0, -4}, kScreen).color = Palette::BUTTON_SHADOW;
    AddImage(assets, icon, "Screen", "white", {0, 0}, kScreen).color = Palette::CREAM;
    Image& play = AddImage(assets, icon, "Play", "white", {kEdge, 0}, {kSide, kSide});
    play.GetNode().localRotation = 45;
    play.color = kPlayGreen;
    AddImage(assets, icon, "Patch", "white", {kEdge - kHalf * 0.5f - 1, 0},
             {kHalf + 2, kHalf * 2 + 2})
        .color = Palette::CREAM;
}

}  // namespace

GUIRewardedVideoPopup& BuildOfferScreen(const GameAssets& assets, Node& root, Camera& camera) {
    Canvas& canvas = AddWorldCanvas(root, "OfferCanvas", DrawOrder::REWARDED_OFFER, camera);
    Node& n = canvas.GetNode();
    // The shade, on the popup's own node where BasePopup finds it: it takes every touch, so
    // nothing in play gets one while the offer shows.
    auto& shade = n.AddComponent<Image>();
    shade.sprite = assets.Sprite("white");
    shade.color = Color::Black(0);
    shade.enabled = false;

    Node& contents = AddRect(n, NodeNames::CONTENTS, {0, 0}, {600, 820}).GetNode();
    contents.AddComponent<CanvasGroup>();
    AddImage(assets, contents, "Panel", "gameover_panel", {0, 0}, {600, 820});
    Node& ribbon =
        AddImage(assets, contents, "Ribbon", "gameover_ribbon", {0, 400}, {620, 150}).GetNode();
    AddShadowedText(ribbon, "Title", {0, 13}, {480, 100}, 52, Palette::CREAM,
                    Palette::RIBBON_SHADOW, "FREE BOOSTER");
    Text& message = AddText(contents, "Message", {0, 270}, {540, 50}, 24, Palette::CREAM);
    Animator& animator = BuildDemonstration(assets, contents);

    auto& watchButton =
        AddGreenButton(assets, contents, NodeNames::OFFER_WATCH_BUTTON, {0, -178}, {420, 150});
    Node& watch = watchButton.GetNode();
    AddVideoIcon(assets, watch, {-112, 8});
    AddShadowedText(watch, "Label", {42, 8}, {240, 90}, 52, Palette::CREAM, Palette::BUTTON_SHADOW,
                    "WATCH");

    auto& closeButton =
        AddPlateButton(assets, contents, NodeNames::OFFER_CLOSE_BUTTON, {0, -320}, "No thanks");

    auto& popup = n.AddComponent<GUIRewardedVideoPopup>();
    popup.m_Canvas = &canvas;
    popup._animator = &animator;
    popup._messageText = &message;
    watchButton.onClick = [&popup] { popup.WatchVideo(); };
    closeButton.onClick = [&popup] { popup.Close(); };
    return popup;
}
