#include "app/Runtime.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "ads/LocalAdNetwork.h"
#include "app/AssetFolder.h"
#include "app/DesktopWindow.h"
#include "boosters/BoosterController.h"
#include "boosters/StarProgress.h"
#include "engine/Audio.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/QuitSignals.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/SdlRenderer.h"
#include "engine/Store.h"
#include "engine/Tween.h"
#include "foundation/Consts.h"
#include "foundation/Links.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"
#include "game/GameManager.h"
#include "rules/JsonFields.h"
#include "scene/GamePlayScene.h"

namespace {
constexpr int64_t kMouseFinger = engine::Input::MOUSE;  // finger 0 on a desktop

// Where the program's file is, links resolved; empty when the system cannot tell.
std::string ProgramFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string folder = base;
    SDL_free(base);
    return folder;
}
}  // namespace

void Runtime::Shutdown() {
    engine::SceneManager::UnloadAll();
    PrefsUtils::SetStore(nullptr);
    m_ShotRenderer.reset();
    m_WindowRenderer.reset();
    m_SoundLibrary.Unload();
    engine::Audio::Close();
    ClosePlatform();
}

bool Runtime::Init(std::string& error) {
    engine::Platform::SetHeadless(m_Options.headless);
    m_BoardFrameToReport = std::getenv("TENFOLD_T0") != nullptr;
    // A script's log and sounds go into its snapshots, in a window as headless.
    const bool scripted = m_Options.headless || m_Options.script;
    if (scripted) Logger::SetCapture(true);
    if (m_Options.seed) engine::Random::Seed(*m_Options.seed);
    // First, so that a second game stops before it loads anything.
    if (!OpenSettings(error)) return false;
    PrefsUtils::SetStore(m_Store.get());
    std::string assets;
    if (!FindAssetFolder(m_Options.assetDir, ProgramFolder(), TENFOLD_FALLBACK_ASSET_DIR, assets,
                         error))
        return false;
    if (!m_Assets.Load(assets, &error)) return false;

    auto logError = [](const std::string& message) { Logger::e(message); };

    engine::Screen::SetSize(m_Options.width, m_Options.height);
    if (!m_Options.headless && !OpenWindow(error)) return false;
    engine::Audio::Open(m_Options.headless, logError);
    if (!m_SoundLibrary.Load(assets, &error)) return false;

    // A script decides what the ads do, so that runs stay the same; a player gets them all.
    m_Ads = std::make_unique<LocalAdNetwork>();
    const AdFill fill = scripted ? AdFill::Empty : AdFill::Ready;
    for (AdKind kind : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded})
        m_Ads->SetFill(kind, fill);

    engine::SceneManager::Register("Bootstrap", BuildBootstrapScene);
    engine::SceneManager::Register(
        "GamePlay", [this, record = scripted ? &m_SoundRecord : nullptr, network = m_Ads.get()](
                        engine::Scene& scene, std::string* error) {
            return BuildGamePlayScene(scene, error, m_Assets, m_SoundLibrary, record, network);
        });
    return true;
}

engine::StoreOptions Runtime::WantedSettings() {
    // Only the game's own keys are read, each no longer than any the game writes. Each named by
    // its owner's constant, so that a key is never spelt twice; a key left out here reads as
    // absent.
    engine::StoreOptions wanted;
    wanted.keys = {Consts::PREFS_BOARD_SAVED_DATA,
                   Consts::PREFS_BLOCK_SAVED_DATA,
                   Consts::PREFS_SHOWN_TUTORIAL,
                   Consts::PREFS_LAST_SCORE,
                   Consts::PREFS_HIGH_SCORE,
                   Consts::PREFS_SOUND_SWITCH,
                   Consts::PREFS_MUSIC_SWITCH,
                   Consts::PREFS_RATED_5_STARS,
                   BoosterController::PREFS_ROTATE_COUNT,
                   BoosterController::PREFS_SWITCH_COUNT,
                   BoosterController::PREFS_BOMB_COUNT,
                   StarProgress::PREFS_CHEST_COLLECTED_STARS,
                   StarProgress::PREFS_CHEST_REWARD_BOOSTER_TYPE,
                   DesktopWindow::PREFS_WINDOW_PLACE};
    wanted.maxValueBytes = MAX_SAVED_JSON_SIZE;
    return wanted;
}

bool Runtime::SavingOff() const {
    return dynamic_cast<const engine::ReadOnlyStore*>(m_Store.get()) != nullptr;
}

bool Runtime::Boot(std::string& error) {
    engine::Platform::ResetQuit();
    Links::ForgetFailures();
    m_InputWithoutScene.Reset();
    engine::SceneManager::LoadScene("Bootstrap");
    // The game's time runs on from before a restart: a script's frames count from the start.
    if (!engine::SceneManager::ProcessPendingLoad(&error, m_Clock)) return false;
    m_Booted = true;
    return true;
}

engine::Input& Runtime::Input() {
    engine::Scene* scene = engine::SceneManager::Active();
    return scene ? scene->Input() : m_InputWithoutScene;
}

const engine::Input& Runtime::Input() const {
    const engine::Scene* scene = engine::SceneManager::Active();
    return scene ? scene->Input() : m_InputWithoutScene;
}

void Runtime::Frame(float dt) {
    Input().BeginFrame();
    if (!m_WindowFocused) return;  // a phone pauses the game while it is in the background
    // The ad keeps its own time and takes the touches while the game stands still behind it.
    if (m_Ads) m_Ads->Tick(dt, Input());
    SyncAdPause();
    if (!m_Focused) return;
    engine::Scene* scene = engine::SceneManager::Active();
    if (!scene) return;
    // Under a modal panel the game stands still; the panel plays on in the frame's real time.
    scene->Clock().BeginFrame(dt, scene->Paused());
    m_Clock = scene->Clock();
    scene->RunFrame();
    std::string error;
    if (!engine::SceneManager::ProcessPendingLoad(&error, m_Clock)) Logger::e(error);
    // An ad that the frame put up pauses the game before the next one.
    SyncAdPause();
}

void Runtime::PressKey(engine::Key key) {
    if (key == engine::Key::F11) ToggleFullscreen();
    Input().KeyPressed(key);
}

bool Runtime::QuitRequested() const {
    return m_WindowClosed || engine::Platform::QuitRequested() ||
           engine::QuitSignals::Received() != 0;
}

void Runtime::SyncAdPause() {
    const bool up = m_Ads && m_Ads->OnScreen().has_value();
    if (up == m_AdUp) return;
    m_AdUp = up;
    ApplyFocus();
}

void Runtime::SetFocus(bool focused) {
    m_WindowFocused = focused;
    ApplyFocus();
}

void Runtime::ApplyFocus() {
    const bool focused = m_WindowFocused && !m_AdUp;
    if (focused == m_Focused) return;
    m_Focused = focused;
    if (!focused) Input().CancelAll();
    engine::Scene* scene = engine::SceneManager::Active();
    if (!scene) return;
    if (focused) {
        scene->SetFocus(true);
        return;
    }
    // Every part of the game saves itself as focus goes; together they are one save.
    PrefsUtils::Transaction save;
    scene->SetFocus(false);
    save.Commit();
}

bool Runtime::Restart(std::string& error) {
    SetFocus(false);
    // The scene's tweens go with it.
    engine::SceneManager::UnloadAll();
    m_Focused = m_WindowFocused = true;
    m_AdUp = false;
    // The new scene is to be drawn, and its first frame run, though nothing has moved yet.
    m_Redraw = true;
    return Boot(error);
}

bool Runtime::Shot(const std::string& path, std::string& error) {
    const int w = engine::Screen::Width(), h = engine::Screen::Height();
    if (!m_ShotRenderer) {
        m_ShotRenderer = engine::SdlRenderer::CreateSoftware(w, h, &error);
        if (!m_ShotRenderer) return false;
    } else if (m_ShotRenderer->OutputSize() != engine::Vec2Int{w, h}) {
        m_ShotRenderer->Resize(w, h);
    }
    m_SceneRenderer.Draw(engine::SceneManager::Active(), *m_ShotRenderer);
    return m_ShotRenderer->SavePng(path, &error);
}

// For the start-up benchmark: TENFOLD_T0 holds the launch time (ns, CLOCK_REALTIME). False
// when it is not set.
static bool MsSinceLaunch(double& ms) {
    const char* t0 = std::getenv("TENFOLD_T0");
    if (!t0) return false;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    ms = (static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec) - std::atof(t0)) /
         1e6;
    return true;
}

void Runtime::ReportFirstFrame() {
    double ms = 0;
    if (MsSinceLaunch(ms)) std::fprintf(stderr, "first-frame-ms %.1f\n", ms);
}

// The launch colour shows at once; what a player waits for is the board, which is up once play
// has begun.
void Runtime::ReportBoardFrame() {
    if (!m_BoardFrameToReport) return;
    const engine::Scene* scene = engine::SceneManager::Active();
    const GameManager* game = scene ? scene->FindComponent<GameManager>() : nullptr;
    if (!game || game->state() != GameState::Playing) return;
    m_BoardFrameToReport = false;
    double ms = 0;
    if (!MsSinceLaunch(ms)) return;
    std::fprintf(stderr, "board-frame-ms %.1f\ndisplay-hz %.2f\n", ms, 1 / m_Pacer.Period());
}

void Runtime::UpdateScreenSize() {
    const engine::Vec2Int size = m_WindowRenderer->OutputSize();
    engine::Screen::SetSize(size.x, size.y);
    m_Redraw = true;
}

void Runtime::Present() {
    m_SceneRenderer.Draw(engine::SceneManager::Active(), *m_WindowRenderer);
    ++m_FramesPresented;
    m_Redraw = false;
    ReportBoardFrame();
}

bool Runtime::NeedsFrames() {
    engine::Scene* scene = engine::SceneManager::Active();
    const bool requested = scene && scene->TakeFrameRequest();
    return requested || Moving();
}

bool Runtime::Moving() const {
    const engine::Scene* scene = engine::SceneManager::Active();
    return (scene && scene->Tweens().ActiveCount() > 0) ||
           (scene && !scene->Paused() && scene->Sequences().NeedsFrame()) ||
           Input().AnyFingerDown() || Input().HasPendingEvents() ||
           engine::SceneManager::HasPendingLoad() || (m_Ads && m_Ads->Busy());
}

bool Runtime::AtRest() const {
    const engine::Scene* scene = engine::SceneManager::Active();
    if ((Windowed() && m_Redraw) || (scene && scene->FrameRequested()) || Moving()) return false;
    // A timed wait still to come is part of what is going on (a pause between two steps).
    return std::isinf(NextDue(scene));
}

double Runtime::NextDue(const engine::Scene* scene) {
    // A paused game's waits are not coming: its time stands still.
    if (!scene || scene->Paused()) return std::numeric_limits<double>::infinity();
    return scene->Sequences().NextDue();
}

double Runtime::GameTime(const engine::Scene* scene) {
    return scene ? scene->Clock().Now() : 0;
}

// What a window shows may be gone, or be shown from a new surface: the next frame is drawn and
// presented whole.
static bool WindowPixelsLost(Uint8 event) {
    switch (event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            return true;
        default:
            return false;
    }
}

void Runtime::HandleEvent(const SDL_Event& e, bool& quit) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(m_Window, &ww, &wh);
    const float sx = static_cast<float>(engine::Screen::Width()) / static_cast<float>(ww);
    const float sy = static_cast<float>(engine::Screen::Height()) / static_cast<float>(wh);
    auto mouse = [&](int x, int y) {
        // Screen pixels have their origin at the bottom-left.
        return engine::Vec2{x * sx, engine::Screen::Height() - y * sy};
    };
    auto finger = [&](float x, float y) {
        return engine::Vec2{x * engine::Screen::Width(), (1 - y) * engine::Screen::Height()};
    };
    m_Redraw = m_Redraw || EventChangesScreen(e);
    PlatformEvent(e);
    switch (e.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocus(false);
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreenSize();
            if (m_WindowRenderer && WindowPixelsLost(e.window.event))
                m_WindowRenderer->Invalidate();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Input().FingerDown(kMouseFinger, mouse(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                Input().FingerMove(kMouseFinger, mouse(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Input().FingerUp(kMouseFinger, mouse(e.button.x, e.button.y));
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            // A phone's back key comes as AC_BACK; a desktop has Escape.
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                PressKey(engine::Key::Escape);
            if (e.key.keysym.sym == SDLK_F11) PressKey(engine::Key::F11);
            break;
        case SDL_FINGERDOWN:
            Input().FingerDown(static_cast<int64_t>(e.tfinger.fingerId),
                               finger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            Input().FingerMove(static_cast<int64_t>(e.tfinger.fingerId),
                               finger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            Input().FingerUp(static_cast<int64_t>(e.tfinger.fingerId),
                             finger(e.tfinger.x, e.tfinger.y));
            break;
        default:
            break;
    }
}

bool EventChangesScreen(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_WINDOWEVENT:
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            return true;
        case SDL_MOUSEMOTION:
            // Nothing in the game answers a hovering pointer: only a drag moves anything.
            return e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK);
        default:
            return false;
    }
}
