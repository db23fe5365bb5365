/*
 * Assembles the node trees of the two scenes in code and joins their components with plain
 * pointers and callbacks. Small helpers each build one branch and hand back the component that the
 * rest must reach. The play scene goes up in layers: nodes and screens first, then the controller
 * that points at them, then the callbacks through which lower objects call it. Board cells and
 * pieces are only described here, as functions kept by the board and the pool, which use the
 * captured assets and controller whenever they run. Order matters, because some steps dereference
 * a pointer that an earlier one filled.
 */
#include "scene/GamePlayScene.h"

#include <string>
#include <vector>

#include "ads/AdsController.h"
#include "ads/LocalAdNetwork.h"
#include "blocks/Block.h"
#include "blocks/BlockConfigures.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "board/GridElement.h"
#include "boosters/BombHighlightTargetHandler.h"
#include "boosters/BoosterController.h"
#include "boosters/ButtonBooster.h"
#include "boosters/StarProgress.h"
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
#include "foundation/AttPermissionRequest.h"
#include "foundation/Preload.h"
#include "foundation/SceneNames.h"
#include "game/GameManager.h"
#include "game/PlayerInput.h"
#include "game/TutorialController.h"
#include "scene/AdScreens.h"
#include "scene/BoardEffectTemplates.h"
#include "scene/BombTemplates.h"
#include "scene/BoosterRow.h"
#include "scene/ContinueScreen.h"
#include "scene/DrawOrder.h"
#include "scene/EndScreens.h"
#include "scene/GameAssets.h"
#include "scene/MenuScreens.h"
#include "scene/OfferScreen.h"
#include "scene/Palette.h"
#include "scene/PlayControls.h"
#include "scene/SceneKit.h"
#include "scene/TutorialScreen.h"
#include "score/ScoreController.h"
#include "screens/CanvasResize.h"
#include "screens/GUIContinue.h"
#include "screens/GUIGameOver.h"
#include "screens/GUIHighscore.h"
#include "screens/GUILoading.h"
#include "screens/GUIMenu.h"
#include "screens/GUINotice.h"
#include "screens/GUIPausePopup.h"
#include "screens/GUIQuit.h"
#include "screens/GUIRating.h"
#include "screens/GUIRewardedVideoPopup.h"
#include "screens/GUITransition.h"
#include "screens/MultipleResolutionCamera.h"
#include "sound/SoundLibrary.h"
#include "sound/SoundManager.h"

using namespace engine;
using namespace SceneKit;

namespace {

// One board cell: its empty slot, its content and the grey overlay of a lost game.
GridElement& MakeCell(const GameAssets& assets, Node& parent) {
    Node& cell = parent.AddChild("Cell");
    AddSprite(assets, cell, "Slot", "cell_empty", {1, 1}, DrawOrder::SLOT);
    // The foreground and the overlay are created with no sprite name, unlike the slot; the
    // GridElement gets pointers to both renderers, while the slot's is not handed to it.
    SpriteRenderer& fg = AddSprite(assets, cell, "Foreground", nullptr, {1, 1}, DrawOrder::CELL);
    SpriteRenderer& gray = AddSprite(assets, cell, "Gray", nullptr, {1, 1}, DrawOrder::GRAY);
    auto& element = cell.AddComponent<GridElement>();
    element.m_ForegroundRenderer = &fg;
    element.m_GrayRenderer = &gray;
    element.m_BreakEffectTemplate = Templates::BREAK_EFFECT;
    return element;
}

// One pooled template per catalogue shape, named by its id: a sprite child per cell on the unit
// lattice, centred on the piece so that it grows and shrinks about its middle.
void RegisterBlockTemplates(const GameAssets& assets, Pool& pool, GameManager& game) {
    for (const BlockData& data : assets.Blocks().blocks) {
        // Only the first angle's cells are used, so each shape needs at least one angle in its
        // list: front() on an empty list is undefined. The cells are copied because the function
        // below keeps them after this loop has moved on.
        const std::vector<GridCoordinate> cells =
            data.childrenCoordinateByAngleList.front().childrenCoordinate;
        const std::string name = data.shapeTemplate;
        // The name and the cells are captured by value, but the assets and the controller by
        // reference, so both must still exist whenever a piece is made.
        pool.Register(name, [name, cells, &assets, &game](Node& parent) -> Node& {
            Node& piece = parent.AddChild(name);
            // One lattice step is one world unit: a cell at (2, 1) becomes a 1 by 1 sprite at
            // local position (2, 1, 0).
            for (const GridCoordinate& c : cells)
                AddSprite(assets, piece, "Element", "cell_wood", {1, 1}, Block::CONFIGURED_ORDER,
                          Vec3(static_cast<float>(c.x), static_cast<float>(c.y), 0));
            auto& block = piece.AddComponent<Block>();
            // A piece reaches the controller only through these two hooks: a turn makes the game
            // check again which blocks have space, and a moved preview makes it update the cells
            // being checked.
            block.m_OnRotated = [&game] { game.CheckAvailableSpaceForBlocks(); };
            block.m_OnPreviewMoved = [&game](Block& moved) { game.UpdateCheckingElements(moved); };
            // Read when the piece is made, not when the template is registered, so the piece gets
            // the name the controller holds at that moment.
            block.m_BreakEffectTemplate = game.breakEffectTemplate();
            // These two calls come last, when all the cell sprites are already children of the
            // piece.
            block.CalculateBlockRect();
            block.CalculateChildrenPositions();
            return piece;
        });
    }
}

// The tray under the board: three slot anchors, a tray width apart, in the pieces' container.
void BuildTray(const GameAssets& assets, Node& blockGroup, BlockSpawner& spawner) {
    // The list must grow with SLOT_COUNT. With a count of 4 and these three values it would still
    // compile, but the fourth entry would be 0 and its anchor would land on the middle one.
    constexpr float kSlotX[BlockSpawner::SLOT_COUNT] = {-3.6f, 0, 3.6f};
    Node& container = blockGroup.AddChild("Blocks");
    for (int i = 0; i < BlockSpawner::SLOT_COUNT; ++i) {
        Node& anchor = container.AddChild("Slot " + std::to_string(i));
        anchor.localPosition = {kSlotX[i], 0, 0};
        spawner.m_SpawningPositions[static_cast<size_t>(i)] = &anchor;
    }
    spawner.m_BlockContainer = &container;
    spawner.m_Configures = &assets.Blocks();
    spawner.m_GridElementTypeConfigures = &assets.CellTypes();
    spawner.m_RotateIndicatorTemplate = Templates::ROTATE_INDICATOR;
    spawner.m_BombTemplate = Templates::BLOCK_BOMB;
    // Called by hand once the anchors, the container and the configurations are set, so that it
    // sees a complete spawner.
    spawner.OnValidate();
}

GUILoading& BuildLoading(const GameAssets& assets, Node& root) {
    Canvas& canvas = AddScreenCanvas(root, "LoadingCanvas", DrawOrder::LOADING);
    canvas.coversScreen = true;
    Node& n = canvas.GetNode();
    n.AddComponent<CanvasResize>();
    // The backdrop stretches over the canvas itself, while the logo, the texts and the bar go into
    // the safe area, so only the backdrop runs out to the screen's edges.
    Node& back = AddStretched(n, "Background");
    back.AddComponent<Image>().sprite = assets.Sprite("background");
    Node& safe = AddStretched(n, NodeNames::SAFE_AREA);
    AddImage(assets, safe, "Logo", "logo_blocks", {0, 250}, {400, 300});
    AddText(safe, "Title", {0, 30}, {640, 120}, 104, Palette::GOLD, "TENFOLD");
    AddText(safe, "Subtitle", {0, -50}, {640, 60}, 34, Palette::DIM_CREAM,
            "fill a line, clear a line");
    AddImage(assets, safe, "BarBack", "loading_bar_back", {0, -220}, {520, 44});
    // The fill has the same place and size as the bar's back, so it covers the back exactly when
    // full. It starts at 0, and GUILoading gets this image to show its progress.
    Image& fill = AddImage(assets, safe, "BarFill", "loading_bar_fill", {0, -220}, {520, 44});
    fill.filled = true;
    fill.fillAmount = 0;
    auto& loading = n.AddComponent<GUILoading>();
    loading.m_Canvas = &canvas;
    loading.m_ProgressImage = &fill;
    return loading;
}

GUIMenu& BuildHeader(const GameAssets& assets, Node& root, Camera& camera,
                     RectTransform*& headerRect) {
    Canvas& canvas = AddWorldCanvas(root, "HeaderCanvas", DrawOrder::HEADER, camera);
    Node& n = canvas.GetNode();

    // Anchored at the top centre, so the header keeps its gap of 15 under the canvas's top edge
    // whatever the canvas's height.
    RectTransform& header = AddRect(n, "Header", {0, -15}, {700, 130}, {0.5f, 1}, {0.5f, 1});
    // Handed out beside the menu because the notice strip is built under this rectangle and the
    // controller keeps it too.
    headerRect = &header;
    Node& h = header.GetNode();
    AddImage(assets, h, "Panel", "header_panel", {0, 0}, {680, 120});
    AddImage(assets, h, "Crown", "icon_crown", {-280, 16}, {52, 52});
    Text& best = AddText(h, "BestScore", {-255, -26}, {150, 44}, 32, Palette::GOLD, "0");
    Text& score = AddText(h, "Score", {0, 0}, {240, 80}, 62, Palette::CREAM, "0");
    RectTransform& pause = AddRect(h, NodeNames::PAUSE_BUTTON, {280, 0}, {96, 96});
    pause.GetNode().AddComponent<Image>().sprite = assets.Sprite("button_pause");
    auto& button = pause.GetNode().AddComponent<Button>();

    auto& menu = n.AddComponent<GUIMenu>();
    menu.m_Canvas = &canvas;
    menu.m_ScoreText = &score;
    menu.m_HighscoreText = &best;
    // Set only now because the handler needs the menu, which is added after the button. The menu's
    // own m_OnPause is filled at the end of the scene's build.
    button.onClick = [&menu] { menu.PressedPause(); };
    return menu;
}

// A dark strip with one line of text just under the header, so that it moves with the header
// on every screen shape; it fades in and out over play and takes no touches.
GUINotice& BuildNotice(const GameAssets& assets, RectTransform& header) {
    // The strip's centre lies 102 below the header's centre and the strip is 64 high, so its top
    // edge is at 70. The header is 130 high and ends at 65, which leaves a gap of 5.
    RectTransform& strip = AddRect(header.GetNode(), "Notice", {0, -102}, {640, 64});
    Node& n = strip.GetNode();
    auto& back = n.AddComponent<Image>();
    back.sprite = assets.Sprite("white");
    back.color = Palette::NOTICE_STRIP;
    back.raycastTarget = false;
    auto& group = n.AddComponent<CanvasGroup>();
    Text& text = AddText(n, "Text", {0, 0}, {620, 56}, 26, Palette::CREAM);
    auto& notice = n.AddComponent<GUINotice>();
    notice.m_Group = &group;
    notice.m_Text = &text;
    // Comes after the group and the text are assigned, so that the notice is configured with both
    // in place.
    notice.Configure();
    return notice;
}

GUITransition& BuildTransition(const GameAssets& assets, Node& root) {
    Canvas& canvas = AddScreenCanvas(root, "TransitionCanvas", DrawOrder::TRANSITION);
    Image& image = AddShade(assets, canvas.GetNode(), "Shadow", Color::Black(0));
    // Switched off as well as transparent: an image with no alpha could still take the touches
    // meant for the game under it.
    image.enabled = false;
    auto& transition = canvas.GetNode().AddComponent<GUITransition>();
    transition.m_ShadowImage = &image;
    return transition;
}

}  // namespace

// The unnamed string is the header's `error`. Neither builder writes to it, and both return true
// on every path.
bool BuildBootstrapScene(Scene& scene, std::string*) {
    scene.Root().AddChild("AttPermissionRequest").AddComponent<AttPermissionRequest>();
    scene.Root().AddChild("Preload").AddComponent<Preload>();
    return true;
}

bool BuildGamePlayScene(Scene& scene, std::string*, const GameAssets& assets,
                        const SoundLibrary& sounds, SoundRecord* soundRecord, AdNetwork* network) {
    Node& root = scene.Root();
    Pool& pool = root.AddChild("Pool").AddComponent<Pool>();

    // Input first, then the controller and the UI event system: the order of their updates.
    auto& input = root.AddChild("PlayerInput").AddComponent<PlayerInput>();
    // The controller's node is made here to hold its place in the update order, but its component
    // is added much further down, once the objects it points at exist.
    Node& managerNode = root.AddChild("GameManager");
    root.AddChild("EventSystem").AddComponent<EventSystem>();
    auto& sound = root.AddChild("SoundManager").AddComponent<SoundManager>();
    ConfigureSoundManager(sound, sounds);
    sound.m_Record = soundRecord;
    auto& ads = root.AddChild("AdsController").AddComponent<AdsController>();
    ConfigureAdsController(ads);
    // May be null, and is stored as it comes.
    ads.m_Network = network;

    Node& camNode = root.AddChild("Main Camera");
    camNode.localPosition = {0, 0, -10};
    auto& camera = camNode.AddComponent<Camera>();
    camera.backgroundColor = Palette::BACKDROP;
    camNode.AddComponent<MultipleResolutionCamera>();

    // In world units, with the sides in the ratio 9 to 16 (14.4 / 25.6 = 0.5625); wider than the
    // board's frame at 10.6 and the tray at 10.8.
    AddSprite(assets, root, "Background", "background", {14.4f, 25.6f}, DrawOrder::BACKGROUND);

    Node& boardNode = root.AddChild("Board");
    AddSprite(assets, boardNode, "Frame", "board_frame", {10.6f, 10.6f}, DrawOrder::FRAME);
    // The cells get a node of their own, so the frame's sprite is not among the children of the
    // board's container.
    Node& cells = boardNode.AddChild("Cells");
    auto& board = boardNode.AddComponent<Board>();
    board.m_Container = &cells;
    // The board keeps this function and passes the parent itself, so no cell exists yet when this
    // line has run.
    board.m_CellTemplate = [&assets](Node& parent) -> GridElement& {
        return MakeCell(assets, parent);
    };

    Node& bonus = root.AddChild("BonusGroup");
    Node& blocks = root.AddChild("BlockGroup");
    // The panel is as wide as three slots: 3 x 3.6 = 10.8. The outer anchors at 3.6 plus half a
    // slot, 1.8, reach its edge at 5.4.
    AddSprite(assets, blocks, "TrayPanel", "tray_panel", {10.8f, 3.45f}, DrawOrder::TRAY);
    auto& spawner = blocks.AddComponent<BlockSpawner>();
    BuildTray(assets, blocks, spawner);
    BuildSelectionAreas(blocks);
    BoosterController& boosters = BuildBoosterRow(assets, bonus, pool);
    GUIRewardedVideoPopup& offer = BuildOfferScreen(assets, root, camera);
    // The boosters and the offer refer to each other, so both are built first and linked
    // afterwards, here and through m_BoosterController below.
    boosters._rewardedVideoPopup = &offer;
    boosters._configureRewardedVideoPopup = [&offer] { offer.Configure(); };
    // One popup serves every booster type: it is shown first and then told which type it is
    // offering.
    boosters._showRewardedVideoPopup = [&offer](BoosterType type) {
        offer.Show();
        offer.InitBoosterType(type);
    };
    offer.m_BoosterController = &boosters;

    RectTransform* headerRect = nullptr;
    GUIMenu& menu = BuildHeader(assets, root, camera, headerRect);
    // Must follow BuildHeader, which fills headerRect; before that it is null and this would
    // dereference it.
    GUINotice& notice = BuildNotice(assets, *headerRect);
    GUILoading& loading = BuildLoading(assets, root);
    const MenuScreens menus = BuildMenuScreens(assets, root);
    GUITransition& transition = BuildTransition(assets, root);
    // The cast gives null both for a missing network and for one of another kind, so the ad
    // screens get a network only when it is the local one.
    BuildAdScreens(assets, root, dynamic_cast<LocalAdNetwork*>(network));

    auto& manager = managerNode.AddComponent<GameManager>();
    manager.m_Board = &board;
    manager.m_Spawner = &spawner;
    manager.m_Input = &input;
    manager.m_Loading = &loading;
    // This builder and those below return references to objects in the scene's tree. The
    // controller keeps plain pointers to them and does not own them.
    manager.m_Tutorial = &BuildTutorial(assets, root, camera);
    // Set before the next line, which dereferences m_Score to attach the score's feedback.
    manager.m_Score = &root.AddChild("ScoreController").AddComponent<ScoreController>();
    BuildScoreFeedback(assets, root, pool, *manager.m_Score);
    input.m_MainCamera = &camera;
    manager.m_Menu = &menu;
    const EndScreens endScreens = BuildEndScreens(assets, root, camera);
    manager.m_GameOver = endScreens.gameOver;
    manager.m_Continue = &BuildContinueScreen(assets, root, camera);
    manager.m_Highscore = endScreens.highscore;
    manager.m_PausePopup = menus.pause;
    // The back key closes the topmost popup first; the rating opens over the quit panel.
    menus.quit->m_Popups = {menus.rating, menus.pause, boosters._rewardedVideoPopup};
    manager.m_Camera = &camera;
    manager.m_Transition = &transition;
    manager.m_Notice = &notice;
    // Moving one of these nodes carries its whole branch along: the notice goes with the header,
    // and the tray panel and slot anchors go with the block group.
    manager.m_HeaderRectTransform = headerRect;
    manager.m_BoardTransform = &boardNode;
    manager.m_BonusGroupTransform = &bonus;
    manager.m_BlockGroupTransform = &blocks;
    manager.m_BoosterController = &boosters;
    manager.m_BombHighlightTargetHandler = &BuildBombTarget(assets, root);
    manager.m_GridElementTypeConfigures = &assets.CellTypes();
    manager.m_BreakEffectTemplate = Templates::BREAK_EFFECT;
    manager.m_Sound = &sound;
    manager.m_Ads = &ads;
    // Closes the circle between input and controller: the input was created first for its update
    // order, so it can learn of the controller only here.
    input.m_Game = &manager;

    // The references up the layers: the lower objects call the game, the header and the ads
    // through what is set here.
    board.m_Sound = &sound;
    // The spawner, the controller, the board and the bomb's target handler all point at the same
    // table of cell types, so a type means the same to each of them.
    board.m_GridElementTypeConfigures = &assets.CellTypes();
    manager.m_BombHighlightTargetHandler->m_Board = &board;
    manager.m_BombHighlightTargetHandler->m_GridElementTypeConfigures = &assets.CellTypes();
    ScoreController& score = *manager.m_Score;
    score.m_Sound = &sound;
    // The score controller knows nothing of the header: it reports the current and best scores
    // here, and the menu displays them.
    score.m_OnScoreChanged = [&menu](int current, int best, bool force) {
        menu.UpdateScore(current, best, force);
    };
    // Evaluated at each call, not now: false while the game is in StartUp and true in every other
    // state.
    score.m_HasLoadedScores = [&manager] { return manager.state() != GameState::StartUp; };
    boosters.m_Sound = &sound;
    // The star progress and the three booster buttons may be absent from the row, so each is
    // checked for null before it gets the sound.
    if (boosters._starProgress) boosters._starProgress->m_Sound = &sound;
    for (ButtonBooster* button : {boosters._boosterRotateButton, boosters._boosterSwitchButton,
                                  boosters._boosterBombButton})
        if (button) button->m_Sound = &sound;
    offer.m_Sound = &sound;
    offer.m_Ads = &ads;
    menu.m_Sound = &sound;
    // The last link of the pause button's path: the tap calls the menu's PressedPause, and this
    // callback takes the request to the controller.
    menu.m_OnPause = [&manager] { manager.ShowPausePopup(); };
    menus.pause->m_Sound = &sound;
    menus.pause->m_Ads = &ads;
    menus.pause->m_OnReplay = [&manager] { manager.Replay(); };
    // The pause popup asks the controller for the rating, while the quit panel's button calls Show
    // on the rating popup directly.
    menus.pause->m_OnOpenRating = [&manager] { manager.ShowRating(); };
    menus.rating->m_Sound = &sound;
    endScreens.gameOver->m_Sound = &sound;
    // Started on the controller, so it runs on once the screen is gone.
    endScreens.gameOver->m_OnReplay = [&manager] {
        manager.StartSequence(manager.DoReplayAfterGameOver());
    };
    endScreens.highscore->m_Sound = &sound;
    manager.m_Continue->m_Sound = &sound;
    manager.m_Continue->m_Ads = &ads;

    // Last: the pieces made from these call the controller. Nothing spawns while the scene builds.
    RegisterBlockTemplates(assets, pool, manager);
    // The effects get the sound manager but not the controller, unlike the pieces and the bombs,
    // whose templates are given the controller.
    RegisterBoardEffectTemplates(assets, pool, &sound);
    RegisterBombTemplates(assets, pool, manager);
    return true;
}
