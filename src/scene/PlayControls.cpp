#include "scene/PlayControls.h"

#include <string>
#include <string_view>

#include "engine/Animator.h"
#include "engine/BoxCollider2D.h"
#include "engine/Node.h"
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
#include "score/FloatingScore.h"
#include "score/HighlightText.h"
#include "score/ScoreController.h"

using namespace engine;

void BuildSelectionAreas(Node& blockGroup) {
    // As wide as a slot and as tall as the tray, so that a thumb never misses a small piece.
    constexpr float kSlotX[Tags::SELECTION_AREA_COUNT] = {-3.6f, 0, 3.6f};
    for (int i = 0; i < Tags::SELECTION_AREA_COUNT; ++i) {
        const std::string tag(Tags::SELECTION_AREAS[i]);
        Node& area = blockGroup.AddChild(tag);
        area.SetTag(tag);
        area.localPosition = {kSlotX[i], 0, 0};
        auto& box = area.AddComponent<BoxCollider2D>();
        box.size = {3.6f, 3.6f};
    }
}

void BuildScoreFeedback(const GameAssets& assets, Node& root, Pool& pool, ScoreController& score) {
    const std::string floating(Templates::FLOATING_SCORE);
    score.m_FloatingScoreTemplate = floating;
    pool.Register(floating, [floating](Node& parent) -> Node& {
        Node& n = parent.AddChild(floating);
        // A dark copy a little below keeps the white points readable over the light wood.
        Node& under = n.AddChild("Shadow");
        under.localPosition = {0.04f, -0.07f, 0};
        auto& shadow = under.AddComponent<TextRenderer>();
        shadow.fontSize = 0.9f;
        shadow.color = Palette::TEXT_SHADOW;
        shadow.sortingOrder = DrawOrder::FEEDBACK_TEXT_SHADOW;
        auto& text = n.AddComponent<TextRenderer>();
        text.fontSize = 0.9f;
        text.sortingOrder = DrawOrder::FEEDBACK_TEXT;
        auto& score = n.AddComponent<FloatingScore>();
        score.m_ScoreText = &text;
        score.m_ShadowText = &shadow;
        return n;
    });

    // The praise pictures share one frame, so that one size shows each word undistorted; at
    // this width the longest word stays in view where the controller keeps it, 3.5 from the
    // middle.
    const std::string praise(Templates::HIGHLIGHT_TEXT);
    score.m_HighlightTextTemplate = praise;
    score.m_GoodSprite = assets.Sprite("praise_good");
    score.m_GreatSprite = assets.Sprite("praise_great");
    score.m_PerfectSprite = assets.Sprite("praise_perfect");
    pool.Register(praise, [praise](Node& parent) -> Node& {
        Node& n = parent.AddChild(praise);
        auto& picture = n.AddComponent<SpriteRenderer>();
        picture.size = {4, 4.f * 200 / 660};
        picture.sortingOrder = DrawOrder::FEEDBACK;
        n.AddComponent<HighlightText>().OnValidate();
        return n;
    });

    // The banner over the board when the best score is passed.
    Node& banner = root.AddChild("NewBest");
    banner.localPosition = {0, 3.2f, 0};
    banner.localScale = {0, 0, 1};
    auto& plate = banner.AddComponent<SpriteRenderer>();
    plate.sprite = assets.Sprite("white");
    plate.color = Palette::BANNER_PLATE;
    plate.size = {6.4f, 1.5f};
    plate.sortingOrder = DrawOrder::FEEDBACK;
    Node& label = banner.AddChild("Label");
    auto& text = label.AddComponent<TextRenderer>();
    text.text = "NEW BEST!";
    text.fontSize = 0.95f;
    text.color = Palette::PALE_GOLD;
    text.sortingOrder = DrawOrder::FEEDBACK_TEXT;
    auto& animator = banner.AddComponent<Animator>();
    animator.AddState("new_best_show", [&plate, &text](Timeline& t, Node& n) {
        n.localScale = {0, 0, 1};
        plate.color.a = Palette::BANNER_PLATE.a;
        text.color.a = 1;
        t.Insert(0, TweenScale(n, Vec3{1.15f, 1.15f, 1}, 0.25f).SetEase(Ease::OutBack));
        t.Insert(0.25f, TweenScale(n, Vec3{1, 1, 1}, 0.15f));
        t.Insert(1.4f, TweenAlpha(plate, 0, 0.35f));
        t.Insert(1.4f, TweenAlpha(text, 0, 0.35f));
        t.InsertCallback(1.75f, [&n] { n.localScale = {0, 0, 1}; });
    });
    score.m_NewBestAnimator = &animator;
}
