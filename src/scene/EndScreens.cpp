/*
 * Builds the two end screens, each a canvas tree with a component that receives pointers to the
 * parts it drives. The game-over screen moves through four animator states, and the last of them
 * reports back through GUIGameOverEvent when its fade is over. The celebration has no animator
 * here: its title letters start at zero scale and its particle groups start inactive, and
 * GUIHighscore is handed both. Each builder creates the parts first and links them at the end, so
 * a new part has to exist before the block that fills in the component's fields.
 */
#include "scene/EndScreens.h"

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ParticleEmitter.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"
#include "foundation/SceneNames.h"
#include "scene/DrawOrder.h"
#include "scene/GameAssets.h"
#include "scene/Palette.h"
#include "scene/SceneKit.h"
#include "screens/GUIGameOver.h"
#include "screens/GUIGameOverEvent.h"
#include "screens/GUIHighscore.h"

using namespace engine;
using namespace SceneKit;

namespace {

constexpr const char* kTitle = "NEW BEST!";
constexpr float kTitleFontSize = 80;
constexpr float kTitleY = -150;
// The rays, the cup and the glitter share this middle, so one change moves all three. The cup, 400
// high, reaches down to -30, and the title, 130 high around -150, reaches up to -85, which leaves
// 55 between them.
constexpr float kCupY = 170;

// Fixed text with a dark copy a little below it, so that it reads over any background.

// The animator states of the game-over screen, all on its contents.
void AddGameOverStates(Animator& animator, Image& shadow, CanvasGroup& group, Node& ribbon,
                       Node& button, GUIGameOverEvent& event) {
    // The states are kept by the animator and run after this function has returned, so they hold
    // copies of these pointers. The nodes and components behind them must live as long as the
    // animator does.
    Image* sh = &shadow;
    CanvasGroup* g = &group;
    Node* rb = &ribbon;
    Node* bt = &button;
    GUIGameOverEvent* ev = &event;
    // The resting state: it sets its values at once and puts nothing on the timeline. It stops
    // touches as well as clearing the alpha, because a clear group could otherwise still catch
    // taps meant for the board.
    animator.AddState("game_over_hided", [sh, g](Timeline&, Node& n) {
        g->alpha = 0;
        g->blocksRaycasts = false;
        sh->color = Color::Black(0);
        n.localScale = {0.7f, 0.7f, 1};
    });
    // Only the dimming, as the celebration before the screen fades out its own.
    animator.AddState("game_over_dim", [sh, g](Timeline& t, Node&) {
        g->alpha = 0;
        g->blocksRaycasts = false;
        t.Insert(0, TweenAlpha(*sh, 0.8f, 0.1f));
    });
    // Every start value except the shade's is set again here, so the state can follow any other.
    // The shade runs to 0.8 from whatever it has: from 0 it fades in, and after the dim state it
    // already stands there. The entrances overlap: the panel ends at 0.45, the ribbon at 0.55 and
    // the button at 0.8.
    animator.AddState("game_over_show", [sh, g, rb, bt](Timeline& t, Node& n) {
        g->alpha = 0;
        g->blocksRaycasts = true;
        g->interactable = true;
        // From where the dimming stands: the board never flashes back between the screens.
        n.localScale = {0.7f, 0.7f, 1};
        rb->localScale = {0.4f, 0.4f, 1};
        bt->localScale = {0, 0, 1};
        t.Insert(0, TweenAlpha(*sh, 0.8f, 0.25f));
        t.Insert(0, TweenAlpha(*g, 1, 0.2f));
        t.Insert(0, TweenScale(n, Vec3{1, 1, 1}, 0.45f).SetEase(Ease::OutBack));
        t.Insert(0.15f, TweenScale(*rb, Vec3{1, 1, 1}, 0.4f).SetEase(Ease::OutBack));
        t.Insert(0.35f, TweenScale(*bt, Vec3{1, 1, 1}, 0.45f).SetEase(Ease::OutBack));
        // A nudge towards the replay button once the count has had time to run.
        t.Insert(1.6f, TweenScale(*bt, Vec3{1.08f, 1.08f, 1}, 0.18f).SetEase(Ease::OutQuad));
        // Starts where the swell ends, 1.6 + 0.18 = 1.78, so the two scale tweens on the button
        // never run at once. Change one time and the other has to follow.
        t.Insert(1.78f, TweenScale(*bt, Vec3{1, 1, 1}, 0.35f).SetEase(Ease::OutElastic));
    });
    // Raycasts stay blocked during the fade, so taps do not fall through to what lies behind; the
    // hided state is the one that lifts the block. The panel stops at 0.85, which does no harm to
    // the next entrance, as the show state sets its own start scale.
    animator.AddState("game_over_hide", [sh, g, ev](Timeline& t, Node& n) {
        // The button takes no second tap while the screen goes.
        g->interactable = false;
        t.Insert(0, TweenAlpha(*g, 0, 0.25f));
        t.Insert(0, TweenScale(n, Vec3{0.85f, 0.85f, 1}, 0.25f).SetEase(Ease::InBack));
        t.Insert(0, TweenAlpha(*sh, 0, 0.3f));
        // Fires at the end of the longest tween, the shade's 0.3, when nothing of the screen is
        // visible any more. Lengthen a fade and this time has to grow with it.
        t.InsertCallback(0.3f, [ev] { ev->OnHided(); });
    });
}

GUIGameOver& BuildGameOver(const GameAssets& assets, Node& root, Camera& camera) {
    Canvas& canvas = AddWorldCanvas(root, "GameOverCanvas", DrawOrder::GAME_OVER, camera);
    Node& n = canvas.GetNode();
    Image& shadow = AddShade(assets, n, "Shadow", Color::Black(0));

    Node& contents = AddRect(n, NodeNames::CONTENTS, {0, 10}, {560, 820}).GetNode();
    auto& group = contents.AddComponent<CanvasGroup>();
    AddImage(assets, contents, "Panel", "gameover_panel", {0, 0}, {560, 820});

    Node& ribbon =
        AddImage(assets, contents, "Ribbon", "gameover_ribbon", {0, 400}, {580, 150}).GetNode();
    AddShadowedText(ribbon, "Title", {0, 13}, {440, 100}, 60, Palette::CREAM,
                    Palette::RIBBON_SHADOW, "GAME OVER");

    AddText(contents, "ScoreLabel", {0, 268}, {400, 50}, 36, Palette::DIM_CREAM, "SCORE");
    AddImage(assets, contents, "ScoreInset", "gameover_inset", {0, 170}, {440, 160});
    Text& score = AddText(contents, "CurrentScore", {0, 170}, {420, 140}, 108, Palette::CREAM, "0");

    Image& divider = AddImage(assets, contents, "Divider", "white", {0, 58}, {400, 3});
    divider.color = Palette::DIM_CREAM.WithAlpha(0.18f);
    AddImage(assets, contents, "Crown", "icon_crown", {-62, 8}, {56, 56});
    AddText(contents, "BestLabel", {28, 4}, {160, 50}, 38, Palette::GOLD, "BEST");
    Text& best = AddText(contents, "Highscore", {0, -66}, {420, 90}, 66, Palette::GOLD, "0");

    // The face, icon and label belong to this one node, so the states' pop and nudge scale the
    // whole button by scaling it alone.
    Node& button = AddRect(contents, NodeNames::REPLAY_BUTTON, {0, -262}, {400, 150}).GetNode();
    auto& face = button.AddComponent<Image>();
    face.sprite = assets.Sprite("button_replay");
    auto& replay = button.AddComponent<Button>();
    AddImage(assets, button, "Icon", "icon_replay", {-120, 6}, {76, 76});
    AddShadowedText(button, "Label", {46, 8}, {250, 90}, 52, Palette::CREAM, Palette::BUTTON_SHADOW,
                    "REPLAY");

    // The event component sits beside the animator on the contents, while the manager sits on the
    // canvas node. The states take the event before its manager is set below; that works because
    // they only keep its address until the hide state plays.
    auto& event = contents.AddComponent<GUIGameOverEvent>();
    auto& animator = contents.AddComponent<Animator>();
    AddGameOverStates(animator, shadow, group, ribbon, button, event);

    auto& gameOver = n.AddComponent<GUIGameOver>();
    gameOver.m_Canvas = &canvas;
    gameOver.m_CurrentScoreText = &score;
    gameOver.m_HighscoreText = &best;
    gameOver.m_Animator = &animator;
    event.m_Manager = &gameOver;
    replay.onClick = [&gameOver] { gameOver.Replay(); };
    return gameOver;
}

// DejaVu Sans Bold advances, in thousandths of the font size, for laying the title out.
float Advance(char c) {
    switch (c) {
        case 'N':
            return 837;
        case 'E':
            return 683;
        case 'W':
            return 1103;
        case 'B':
            return 762;
        case 'S':
            return 720;
        case 'T':
            return 682;
        case '!':
            return 456;
        case ' ':
            return 348;
        // No character of the present title lands here. A new title with other letters would still
        // be laid out, but with this rough width, so give each new letter its own case to keep the
        // spacing even.
        default:
            return 760;
    }
}

// One rectangle per letter, each scaled about its own middle. The space is a letter too, so that
// the title reads as it is written.
std::vector<RectTransform*> BuildTitle(Node& canvas) {
    constexpr float kSpacing = 4;
    const std::string title = kTitle;
    // Adds up each advance at the font size plus a gap, then drops the gap after the last letter.
    // For the present title the advances sum to 6274, which gives 501.92 at size 80; nine gaps of
    // 4 less one make it 533.92.
    float width = 0;
    for (char c : title)
        width += Advance(c) * kTitleFontSize / 1000 + kSpacing;
    width -= kSpacing;
    Node& row = AddRect(canvas, "Title", {0, kTitleY}, {width, 130}).GetNode();
    std::vector<RectTransform*> letters;
    // Runs along the left edges, while each rectangle is placed by its middle. The row starts at
    // -266.96; the N is 66.96 wide, so its middle is at -233.48 and the E begins at -196.
    float x = -width / 2;
    for (char c : title) {
        const float w = Advance(c) * kTitleFontSize / 1000;
        const std::string value(1, c);
        RectTransform& letter = AddRect(row, "Letter", {x + w / 2, 0}, {w, 130});
        AddText(letter.GetNode(), "Shadow", {0, -7}, {w + 20, 130}, kTitleFontSize,
                Palette::TEXT_SHADOW, value.c_str());
        AddText(letter.GetNode(), "Face", {0, 0}, {w + 20, 130}, kTitleFontSize, Palette::GOLD,
                value.c_str());
        // The letter stays invisible until its scale is raised. The returned list keeps the
        // reading order, with the space at index 3, so a step through it by index spends one turn
        // on a letter that shows nothing.
        letter.GetNode().localScale = {0, 0, 0};
        letters.push_back(&letter);
        x += w + kSpacing;
    }
    return letters;
}

// Takes its position in canvas units, in the hundreds, whereas the speeds, sizes and spawn extents
// that callers set are on a far smaller scale. Do not carry numbers from one to the other.
ParticleEmitter& AddEmitter(Node& parent, const char* name, Vec2 canvasPosition, int order) {
    Node& n = parent.AddChild(name);
    n.localPosition = {canvasPosition.x, canvasPosition.y, 0};
    auto& e = n.AddComponent<ParticleEmitter>();
    e.sortingOrder = order;
    return e;
}

// Three bursts of sparks around the cup and a glitter that keeps rising while it is up.
void BuildFireworks(const GameAssets& assets, Node& fireworks) {
    struct Shell {
        const char* name;
        Vec2 at;
        std::vector<Color> colors;
    };
    const Shell shells[] = {
        {"ShellGold",
         {-200, 430},
         {Color::Rgba8(255, 214, 74), Color::Rgba8(255, 242, 176), Color::Rgba8(255, 154, 42)}},
        {"ShellRed",
         {210, 370},
         {Color::Rgba8(255, 106, 90), Color::Rgba8(255, 176, 160), Color::Rgba8(255, 224, 138)}},
        {"ShellBlue",
         {20, 560},
         {Color::Rgba8(122, 224, 255), Color::Rgba8(198, 255, 138), Color::White()}},
    };
    for (const Shell& s : shells) {
        ParticleEmitter& e = AddEmitter(fireworks, s.name, s.at, DrawOrder::FIREWORK);
        e.sprites = {assets.Sprite("spark")};
        e.colors = s.colors;
        // The cap equals the burst, so the whole burst fits; raise both together.
        e.maxParticles = 56;
        e.burstOnEnable = 56;
        e.speed = {3.5f, 9};
        e.drag = 2.4f;
        e.gravity = 1.2f;
        e.lifetime = {1.0f, 1.8f};
        e.size = {0.3f, 0.62f};
        e.angularSpeed = {0, 0};
        e.fadeOut = true;
        e.shrink = true;
    }
    ParticleEmitter& glitter = AddEmitter(fireworks, "Glitter", {0, kCupY}, DrawOrder::FIREWORK);
    glitter.sprites = {assets.Sprite("glitter")};
    glitter.colors = {Color::White(), Color::Rgba8(255, 236, 160)};
    // At 18 a second and at most 1.1 seconds of life, about 20 are alive at once, so the cap of 32
    // leaves the rate in charge.
    glitter.maxParticles = 32;
    glitter.rate = 18;
    glitter.spawnExtents = {3.2f, 2.8f};
    glitter.speed = {0.1f, 0.5f};
    glitter.angleMin = 60;
    glitter.angleMax = 120;
    glitter.gravity = -0.4f;
    glitter.lifetime = {0.5f, 1.1f};
    glitter.size = {0.22f, 0.48f};
    glitter.angularSpeed = {-90, 90};
    glitter.fadeOut = true;
    glitter.shrink = true;
}

// Two paper cannons from the bottom corners and a rain from above the screen.
void BuildPaper(const GameAssets& assets, Node& paper) {
    const std::vector<Color> colors = {
        Color::Rgba8(255, 90, 74),  Color::Rgba8(255, 210, 58),  Color::Rgba8(106, 208, 74),
        Color::Rgba8(74, 184, 255), Color::Rgba8(255, 122, 200), Color::Rgba8(255, 241, 214),
    };
    // The rectangle is listed twice, so an even pick gives two of them for each curl.
    const std::vector<const Sprite*> pieces = {
        assets.Sprite("paper_rect"), assets.Sprite("paper_rect"), assets.Sprite("paper_curl")};
    auto setUp = [&](ParticleEmitter& e) {
        e.sprites = pieces;
        e.colors = colors;
        e.angularSpeed = {-540, 540};
        e.size = {0.26f, 0.42f};
        e.fadeOut = false;
        e.shrink = false;
    };
    // Runs twice, with side -1 and then 1, which puts the cannons at x -340 and 340.
    for (int side = -1; side <= 1; side += 2) {
        ParticleEmitter& e = AddEmitter(paper, side < 0 ? "CannonLeft" : "CannonRight",
                                        {340.f * static_cast<float>(side), -600}, DrawOrder::PAPER);
        setUp(e);
        e.maxParticles = 50;
        e.burstOnEnable = 50;
        // The ranges mirror each other about 90, straight up: 180 - 84 = 96 and 180 - 58 = 122.
        // Each cannon thus leans towards the middle of the screen.
        e.angleMin = side < 0 ? 58 : 96;
        e.angleMax = side < 0 ? 84 : 122;
        e.speed = {17, 27};
        e.gravity = 5;
        e.drag = 1.3f;
        e.lifetime = {2.6f, 3.6f};
    }
    ParticleEmitter& rain = AddEmitter(paper, "Rain", {0, 680}, DrawOrder::PAPER);
    setUp(rain);
    // Here the cap rules, not the rate: pieces live 5 seconds or more, so at 26 a second the 60
    // are reached after about 2.3 seconds. To thicken the rain, raise the cap.
    rain.maxParticles = 60;
    rain.rate = 26;
    rain.spawnExtents = {6.5f, 0.3f};
    rain.angleMin = 250;
    rain.angleMax = 290;
    rain.speed = {0.5f, 2};
    rain.gravity = 4;
    rain.drag = 1.1f;
    rain.lifetime = {5, 6};
}

GUIHighscore& BuildHighscore(const GameAssets& assets, Node& root, Camera& camera) {
    Canvas& canvas = AddWorldCanvas(root, "HighscoreCanvas", DrawOrder::HIGHSCORE, camera);
    Node& n = canvas.GetNode();
    Image& shadow = AddShade(assets, n, "Shadow", Color::Black(0));
    // Switched off as well as clear, so raising its alpha shows nothing until it is enabled too.
    shadow.enabled = false;

    Image& rays = AddImage(assets, n, "Highlight", "highlight_rays", {0, kCupY}, {1000, 1000});
    rays.color = Color::White().WithAlpha(0.85f);
    RectTransform& cup = AddRect(n, "CupContainer", {0, kCupY}, {340, 400});
    AddImage(assets, cup.GetNode(), "Cup", "cup", {0, 0}, {340, 400});
    std::vector<RectTransform*> letters = BuildTitle(n);

    Node& fireworks = n.AddChild("Fireworks");
    BuildFireworks(assets, fireworks);
    // Both particle groups stay off until their nodes are activated, which is why the component
    // gets the nodes and not the emitters.
    fireworks.SetActive(false);
    Node& paper = n.AddChild("Paper");
    BuildPaper(assets, paper);
    paper.SetActive(false);

    auto& highscore = n.AddComponent<GUIHighscore>();
    highscore.m_Canvas = &canvas;
    highscore.m_ShadowImage = &shadow;
    highscore.m_CupContainerRectTrans = &cup;
    highscore.m_HighlightRectTrans = rays.GetNode().GetComponent<RectTransform>();
    highscore.m_TitleArrayRectTrans = std::move(letters);
    highscore.m_FireworkObject = &fireworks;
    highscore.m_PaperObject = &paper;
    return highscore;
}

}  // namespace

EndScreens BuildEndScreens(const GameAssets& assets, Node& root, Camera& camera) {
    EndScreens screens;
    screens.gameOver = &BuildGameOver(assets, root, camera);
    screens.highscore = &BuildHighscore(assets, root, camera);
    return screens;
}
