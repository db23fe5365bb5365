#include "scene/GamePlayScene.h"

#include <string>
#include <vector>

#include "ads/AdsController.h"
#include "blocks/Block.h"
#include "blocks/BlockConfigures.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "board/GridElement.h"
#include "boosters/BombHighlightTargetHandler.h"
#include "boosters/BoosterController.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "foundation/Preload.h"
#include "game/GameManager.h"
#include "game/PlayerInput.h"
#include "game/TutorialController.h"
#include "scene/FitToCamera.h"
#include "scene/GameAssets.h"
#include "score/ScoreController.h"
#include "screens/CanvasResize.h"
#include "screens/GUIContinue.h"
#include "screens/GUIGameOver.h"
#include "screens/GUIHighscore.h"
#include "screens/GUILoading.h"
#include "screens/GUIMenu.h"
#include "screens/GUIPausePopup.h"
#include "screens/GUITransition.h"
#include "screens/MultipleResolutionCamera.h"
#include "sound/SoundLibrary.h"
#include "sound/SoundManager.h"
#include "scene/BoardEffectTemplates.h"
#include "scene/EndScreens.h"
#include "scene/PlayControls.h"

using namespace engine;

namespace {

// The palette of the wooden look.
constexpr Color kBackdrop = Color::Rgba8(46, 26, 14);
constexpr Color kCream = Color::Rgba8(255, 241, 214);
constexpr Color kGold = Color::Rgba8(255, 206, 92);
constexpr Color kDimCream = Color::Rgba8(236, 205, 160);

// World draw orders.
enum Order { kBackgroundOrder = -100, kTrayOrder = -10, kFrameOrder = 0, kSlotOrder = 1,
             kCellOrder = 2, kGrayOrder = 3, kHeaderOrder = 20 };

const Sprite* S(const char* name) { return GameAssets::Sprite(name); }

SpriteRenderer& AddSprite(Node& parent, const char* name, const char* sprite, Vec2 size, int order,
                          Vec3 position = {}) {
    Node& n = parent.AddChild(name);
    n.localPosition = position;
    auto& r = n.AddComponent<SpriteRenderer>();
    r.sprite = sprite ? S(sprite) : nullptr;
    r.size = size;
    r.sortingOrder = order;
    return r;
}

RectTransform& AddRect(Node& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
                       Vec2 pivot = {0.5f, 0.5f}) {
    Node& n = parent.AddChild(name);
    auto& rt = n.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    rt.pivot = pivot;
    return rt;
}

Image& AddImage(Node& parent, const char* name, const char* sprite, Vec2 anchor, Vec2 position,
                Vec2 size, bool raycast = false) {
    RectTransform& rt = AddRect(parent, name, anchor, position, size);
    auto& image = rt.GetNode().AddComponent<Image>();
    image.sprite = sprite ? S(sprite) : nullptr;
    image.raycastTarget = raycast;
    return image;
}

Text& AddText(Node& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
              float fontSize, Color color, const char* value = "") {
    RectTransform& rt = AddRect(parent, name, anchor, position, size);
    auto& text = rt.GetNode().AddComponent<Text>();
    text.fontSize = fontSize;
    text.color = color;
    text.text = value;
    return text;
}

Canvas& AddScreenCanvas(Node& parent, const char* name, int order) {
    Node& n = parent.AddChild(name);
    auto& canvas = n.AddComponent<Canvas>();
    canvas.renderMode = RenderMode::ScreenSpaceOverlay;
    canvas.sortingOrder = order;
    n.AddComponent<RectTransform>();
    return canvas;
}

Node& AddStretched(Node& parent, const char* name) {
    Node& n = parent.AddChild(name);
    n.AddComponent<RectTransform>().Stretch();
    return n;
}

// One board cell: its empty slot, its content and the grey overlay of a lost game.
GridElement& MakeCell(Node& parent) {
    Node& cell = parent.AddChild("Cell");
    AddSprite(cell, "Slot", "cell_empty", {1, 1}, kSlotOrder);
    SpriteRenderer& fg = AddSprite(cell, "Foreground", nullptr, {1, 1}, kCellOrder);
    SpriteRenderer& gray = AddSprite(cell, "Gray", nullptr, {1, 1}, kGrayOrder);
    auto& element = cell.AddComponent<GridElement>();
    element.m_ForegroundRenderer = &fg;
    element.m_GrayRenderer = &gray;
    element.m_BreakEffectTemplate = "BreakEffect";
    return element;
}

GridElementTypeConfigures& CellTypes() {
    static GridElementTypeConfigures types;
    types.m_Configures = {
        {GridElementType::Gray, S("cell_gray"), S("cell_gray_star"), S("cell_gray"),
         S("cell_gray_star")},
        {GridElementType::Wood, S("cell_wood"), S("cell_wood_star"), S("cell_wood_bright"),
         S("cell_wood_bright_star")},
    };
    return types;
}

// One pooled template per catalogue shape, named by its id: a sprite child per cell on the unit
// lattice, centred on the piece so that it grows and shrinks about its middle.
void RegisterBlockTemplates(Pool& pool, const BlockConfigures& catalogue) {
    for (const BlockData& data : catalogue.blocks) {
        const std::vector<GridCoordinate> cells =
            data.childrenCoordinateByAngleList.front().childrenCoordinate;
        const std::string name = data.shapeTemplate;
        pool.Register(name, [name, cells](Node& parent) -> Node& {
            Node& piece = parent.AddChild(name);
            for (const GridCoordinate& c : cells)
                AddSprite(piece, "Element", "cell_wood", {1, 1}, Block::CONFIGURED_ORDER,
                          Vec3(static_cast<float>(c.x), static_cast<float>(c.y), 0));
            auto& block = piece.AddComponent<Block>();
            block.CalculateBlockRect();
            block.CalculateChildrenPositions();
            return piece;
        });
    }
}

// The tray under the board: three slot anchors, a tray width apart, in the pieces' container.
void BuildTray(Node& blockGroup, BlockSpawner& spawner) {
    constexpr float kSlotX[BlockSpawner::SLOT_COUNT] = {-3.6f, 0, 3.6f};
    Node& container = blockGroup.AddChild("Blocks");
    for (int i = 0; i < BlockSpawner::SLOT_COUNT; ++i) {
        Node& anchor = container.AddChild("Slot " + std::to_string(i));
        anchor.localPosition = {kSlotX[i], 0, 0};
        spawner.m_SpawningPositions[static_cast<size_t>(i)] = &anchor;
    }
    spawner.m_BlockContainer = &container;
    spawner.m_Configures = &GameAssets::Blocks();
    spawner.m_GridElementTypeConfigures = &CellTypes();
    spawner.m_RotateIndicatorTemplate = "RotateIndicator";
    spawner.m_BombTemplate = "BlockBomb";
    spawner.OnValidate();
}

GUILoading& BuildLoading(Node& root) {
    Canvas& canvas = AddScreenCanvas(root, "LoadingCanvas", 50);
    canvas.coversScreen = true;
    Node& n = canvas.GetNode();
    n.AddComponent<CanvasResize>();
    Node& back = AddStretched(n, "Background");
    back.AddComponent<Image>().sprite = S("background");
    Node& safe = AddStretched(n, "SafeArea");
    AddImage(safe, "Logo", "logo_blocks", {0.5f, 0.5f}, {0, 250}, {400, 300});
    AddText(safe, "Title", {0.5f, 0.5f}, {0, 30}, {640, 120}, 104, kGold, "TENFOLD");
    AddText(safe, "Subtitle", {0.5f, 0.5f}, {0, -50}, {640, 60}, 34, kDimCream,
            "fill a line, clear a line");
    AddImage(safe, "BarBack", "loading_bar_back", {0.5f, 0.5f}, {0, -220}, {520, 44});
    Image& fill = AddImage(safe, "BarFill", "loading_bar_fill", {0.5f, 0.5f}, {0, -220}, {520, 44});
    fill.filled = true;
    fill.fillAmount = 0;
    auto& loading = n.AddComponent<GUILoading>();
    loading.m_Canvas = &canvas;
    loading.m_ProgressImage = &fill;
    return loading;
}

GUIMenu& BuildHeader(Node& root, Camera& camera, RectTransform*& headerRect) {
    Node& n = root.AddChild("HeaderCanvas");
    auto& canvas = n.AddComponent<Canvas>();
    canvas.renderMode = RenderMode::WorldSpace;
    canvas.sortingOrder = kHeaderOrder;
    canvas.enabled = false;
    n.AddComponent<RectTransform>().sizeDelta = {720, 1280};
    auto& fit = n.AddComponent<FitToCamera>();
    fit.m_Camera = &camera;

    RectTransform& header = AddRect(n, "Header", {0.5f, 1}, {0, -15}, {700, 130}, {0.5f, 1});
    headerRect = &header;
    Node& h = header.GetNode();
    AddImage(h, "Panel", "header_panel", {0.5f, 0.5f}, {0, 0}, {680, 120});
    AddImage(h, "Crown", "icon_crown", {0.5f, 0.5f}, {-280, 16}, {52, 52});
    Text& best = AddText(h, "BestScore", {0.5f, 0.5f}, {-255, -26}, {150, 44}, 32, kGold, "0");
    (void)best;
    Text& score = AddText(h, "Score", {0.5f, 0.5f}, {0, 0}, {240, 80}, 62, kCream, "0");
    RectTransform& pause = AddRect(h, "PauseButton", {0.5f, 0.5f}, {280, 0}, {96, 96});
    pause.GetNode().AddComponent<Image>().sprite = S("button_pause");
    auto& button = pause.GetNode().AddComponent<Button>();

    auto& menu = n.AddComponent<GUIMenu>();
    menu.m_Canvas = &canvas;
    menu.m_ScoreText = &score;
    menu.m_HighscoreText = &best;
    button.onClick = [&menu] { menu.PressedPause(); };
    return menu;
}

GUITransition& BuildTransition(Node& root) {
    Canvas& canvas = AddScreenCanvas(root, "TransitionCanvas", 100);
    Node& shadow = AddStretched(canvas.GetNode(), "Shadow");
    auto& image = shadow.AddComponent<Image>();
    image.sprite = S("white");
    image.color = Color::Black(0);
    image.enabled = false;
    auto& transition = canvas.GetNode().AddComponent<GUITransition>();
    transition.m_ShadowImage = &image;
    return transition;
}

GUIPausePopup& BuildPausePopup(Node& root) {
    Canvas& canvas = AddScreenCanvas(root, "PausePopup", 60);
    canvas.enabled = false;
    Node& n = canvas.GetNode();
    auto& shadow = n.AddComponent<Image>();
    shadow.sprite = S("white");
    shadow.color = Color::Black(0);
    Node& contents = AddStretched(n, "Contents");
    contents.AddComponent<CanvasGroup>();
    return n.AddComponent<GUIPausePopup>();
}

}  // namespace

bool BuildBootstrapScene(Scene& scene, std::string*) {
    scene.Root().AddChild("Preload").AddComponent<Preload>();
    return true;
}

bool BuildGamePlayScene(Scene& scene, std::string*) {
    Node& root = scene.Root();
    Pool& pool = root.AddChild("Pool").AddComponent<Pool>();
    RegisterBlockTemplates(pool, GameAssets::Blocks());
    RegisterBoardEffectTemplates(pool);

    // Input first, then the controller and the UI event system: the order of their updates.
    auto& input = root.AddChild("PlayerInput").AddComponent<PlayerInput>();
    Node& managerNode = root.AddChild("GameManager");
    root.AddChild("EventSystem").AddComponent<EventSystem>();
    ConfigureSoundManager(root.AddChild("SoundManager").AddComponent<SoundManager>());
    root.AddChild("AdsController").AddComponent<AdsController>();

    Node& camNode = root.AddChild("Main Camera");
    camNode.localPosition = {0, 0, -10};
    auto& camera = camNode.AddComponent<Camera>();
    camera.backgroundColor = kBackdrop;
    camNode.AddComponent<MultipleResolutionCamera>();

    AddSprite(root, "Background", "background", {14.4f, 25.6f}, kBackgroundOrder);

    Node& boardNode = root.AddChild("Board");
    AddSprite(boardNode, "Frame", "board_frame", {10.6f, 10.6f}, kFrameOrder);
    Node& cells = boardNode.AddChild("Cells");
    auto& board = boardNode.AddComponent<Board>();
    board.m_Container = &cells;
    board.m_CellTemplate = MakeCell;

    Node& bonus = root.AddChild("BonusGroup");
    Node& blocks = root.AddChild("BlockGroup");
    AddSprite(blocks, "TrayPanel", "tray_panel", {10.8f, 3.45f}, kTrayOrder);
    auto& spawner = blocks.AddComponent<BlockSpawner>();
    BuildTray(blocks, spawner);
    BuildSelectionAreas(blocks);
    BuildControlColliders(bonus);

    RectTransform* headerRect = nullptr;
    GUIMenu& menu = BuildHeader(root, camera, headerRect);
    GUILoading& loading = BuildLoading(root);
    GUIPausePopup& pause = BuildPausePopup(root);
    GUITransition& transition = BuildTransition(root);

    auto& manager = managerNode.AddComponent<GameManager>();
    manager.m_Board = &board;
    manager.m_Spawner = &spawner;
    manager.m_Input = &input;
    manager.m_Loading = &loading;
    manager.m_Tutorial = &root.AddChild("Tutorial").AddComponent<TutorialController>();
    manager.m_Score = &root.AddChild("ScoreController").AddComponent<ScoreController>();
    BuildScoreFeedback(root, pool, *manager.m_Score);
    input.m_MainCamera = &camera;
    manager.m_Menu = &menu;
    const EndScreens endScreens = BuildEndScreens(root, camera);
    manager.m_GameOver = endScreens.gameOver;
    manager.m_Continue = &root.AddChild("Continue").AddComponent<GUIContinue>();
    manager.m_Highscore = endScreens.highscore;
    manager.m_PausePopup = &pause;
    manager.m_Camera = &camera;
    manager.m_Transition = &transition;
    manager.m_HeaderRectTransform = headerRect;
    manager.m_BoardTransform = &boardNode;
    manager.m_BonusGroupTransform = &bonus;
    manager.m_BlockGroupTransform = &blocks;
    manager.m_BoosterController = &bonus.AddComponent<BoosterController>();
    manager.m_BombHighlightTargetHandler =
        &root.AddChild("BombTarget").AddComponent<BombHighlightTargetHandler>();
    manager.m_GridElementTypeConfigures = &CellTypes();
    manager.m_BreakEffectTemplate = "BreakEffect";
    return true;
}
