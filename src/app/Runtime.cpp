#include "app/Runtime.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <thread>

#include "ads/LocalAdNetwork.h"
#include "app/AssetFolder.h"
#include "app/DesktopWindow.h"
#include "boosters/BoosterController.h"
#include "boosters/StarProgress.h"
#include "engine/Audio.h"
#include "engine/EventSystem.h"
#include "engine/FolderLock.h"
#include "engine/FramePacer.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/QuitSignals.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/SdlRenderer.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "foundation/Consts.h"
#include "foundation/JsonFields.h"
#include "foundation/Links.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"
#include "game/GameManager.h"
#include "scene/GameAssets.h"
#include "scene/GamePlayScene.h"
#include "sound/SoundLibrary.h"
#include "sound/SoundManager.h"

namespace {
constexpr float kFrame = 1.f / 60.f;
constexpr int64_t kMouseFinger = -1;  // the mouse's left button is finger 0 on a desktop

// A window run is started from a desktop, where the terminal that would show stderr is often not
// there; without a display there is nobody to show the box to. SDL's box runs a loop of its own
// that no signal ends, so a child of ours shows it, and a quit signal takes it away with the
// child's whole group (SDL may fork once more for it).
void ShowStartRefusal(const char* text) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return;
    int done[2];
    if (pipe2(done, O_CLOEXEC) != 0) return;
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        close(done[0]);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            const char* current = SDL_GetCurrentVideoDriver();
            if (current && std::strcmp(current, "dummy") != 0 &&
                std::strcmp(current, "offscreen") != 0)
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Tenfold", text, nullptr);
        }
        _exit(0);
    }
    close(done[1]);
    if (child < 0) {
        close(done[0]);
        return;
    }
    // On both sides, so that the group is there whichever runs first.
    setpgid(child, child);
    // The child's end closes as it exits, whatever ends it.
    pollfd fds[2] = {{done[0], POLLIN, 0}, {engine::QuitSignals::WakeFd(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    while (poll(fds, count, -1) < 0 && errno == EINTR) {
    }
    if (count == 2 && fds[1].revents != 0) kill(-child, SIGKILL);
    close(done[0]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The user's data folder. SDL takes XDG_DATA_HOME as it finds it, so a relative one would put
// the save under whatever folder the game was started from, and an empty one at the root; the
// XDG rules make both invalid, to be ignored.
char* PreferenceFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (!xdg || xdg[0] == '/') return SDL_GetPrefPath("tenfold", "tenfold");
    const std::string ignored = xdg;
    unsetenv("XDG_DATA_HOME");
    char* pref = SDL_GetPrefPath("tenfold", "tenfold");
    setenv("XDG_DATA_HOME", ignored.c_str(), 1);
    return pref;
}

// Where the program's file is, links resolved; empty when the system cannot tell.
std::string ProgramFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string folder = base;
    SDL_free(base);
    return folder;
}
}  // namespace

Runtime::Runtime(Options options) : m_Options(std::move(options)) {}

Runtime::~Runtime() {
    Shutdown();
}

void Runtime::Shutdown() {
    engine::SceneManager::UnloadAll();
    if (AdNetwork::Default() == m_Ads.get()) AdNetwork::SetDefault(nullptr);
    PrefsUtils::SetStore(nullptr);
    m_ShotRenderer.reset();
    m_WindowRenderer.reset();
    SoundLibrary::Unload();
    engine::Audio::Close();
    m_QuitForwarder.reset();
    if (m_Desktop) {
        m_Desktop.reset();
        m_Window = nullptr;
        SDL_Quit();
    }
}

bool Runtime::Init(std::string& error) {
    engine::Platform::SetHeadless(m_Options.headless);
    m_BoardFrameToReport = std::getenv("TENFOLD_T0") != nullptr;
    // A script's log and sounds go into its snapshots, in a window as headless.
    const bool scripted = m_Options.headless || m_Options.script;
    if (scripted) Logger::SetCapture(true);
    SoundManager::SetRecording(scripted);
    if (m_Options.seed) engine::Random::Seed(*m_Options.seed);
    // First, so that a second game stops before it loads anything.
    if (!OpenSettings(error)) return false;
    PrefsUtils::SetStore(m_Store.get());
    std::string assets;
    if (!FindAssetFolder(m_Options.assetDir, ProgramFolder(), TENFOLD_FALLBACK_ASSET_DIR, assets,
                         error))
        return false;
    if (!GameAssets::Load(assets, &error)) return false;

    auto logError = [](const std::string& message) { Logger::e(message); };

    engine::Screen::SetSize(m_Options.width, m_Options.height);
    if (!m_Options.headless && !OpenWindow(error)) return false;
    engine::Audio::Open(m_Options.headless, logError);
    if (!SoundLibrary::Load(assets, &error)) return false;

    // A script decides what the ads do, so that runs stay the same; a player gets them all.
    m_Ads = std::make_unique<LocalAdNetwork>();
    const AdFill fill = scripted ? AdFill::Empty : AdFill::Ready;
    for (AdKind kind : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded})
        m_Ads->SetFill(kind, fill);
    AdNetwork::SetDefault(m_Ads.get());

    engine::SceneManager::Register("Bootstrap", BuildBootstrapScene);
    engine::SceneManager::Register("GamePlay", BuildGamePlayScene);
    return true;
}

bool Runtime::OpenSettings(std::string& error) {
    if (m_Options.dataDir) return OpenSettingsIn(*m_Options.dataDir, error);
    // A script never touches the player's own save unless it is given a folder.
    if (m_Options.headless || m_Options.script) {
        m_Store = std::make_unique<engine::MemoryStore>();
        return true;
    }
    char* pref = PreferenceFolder();
    if (!pref) {
        const std::string reason = SDL_GetError();
        Logger::e("No folder for the settings: " + reason + "; playing without saving");
        m_Store = std::make_unique<engine::ReadOnlyStore>(engine::MemoryStore(), reason);
        return true;
    }
    const std::string folder = pref;
    SDL_free(pref);
    return OpenSettingsIn(folder, error);
}

bool Runtime::OpenSettingsIn(const std::string& folder, std::string& error) {
    std::string lockError;
    switch (engine::FolderLock::Acquire(folder, m_FolderLock, lockError)) {
        case engine::FolderLock::Result::Taken:
        case engine::FolderLock::Result::Unwritable:
            break;
        case engine::FolderLock::Result::Busy:
            error = "Tenfold is already running (its data folder " + folder + " is in use)";
            if (!m_Options.headless) ShowStartRefusal("Tenfold is already running.");
            return false;
        case engine::FolderLock::Result::Linked:
            // Someone else has been writing in the folder: nothing of ours goes there.
            error = lockError + "; the data folder is not the game's to write, remove the link";
            if (!m_Options.headless) ShowStartRefusal(error.c_str());
            return false;
        case engine::FolderLock::Result::Unavailable:
            Logger::e("Settings: " + lockError + "; a second game on this folder is not stopped");
            break;
    }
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
    m_Store = engine::OpenStore(
        folder, [](const std::string& message) { Logger::e(message); }, wanted);
    return true;
}

bool Runtime::SavingOff() const {
    return dynamic_cast<const engine::ReadOnlyStore*>(m_Store.get()) != nullptr;
}

bool Runtime::Boot(std::string& error) {
    engine::Platform::ResetQuit();
    Links::ForgetFailures();
    engine::Input::Reset();
    engine::EventSystem::SetEnabled(true);
    engine::SceneManager::LoadScene("Bootstrap");
    if (!engine::SceneManager::ProcessPendingLoad(&error)) return false;
    m_Booted = true;
    return true;
}

void Runtime::Frame(float dt) {
    engine::Input::BeginFrame();
    if (!m_WindowFocused) return;  // a phone pauses the game while it is in the background
    // The ad keeps its own time and takes the touches while the game stands still behind it.
    if (m_Ads) m_Ads->Tick(dt);
    SyncAdPause();
    if (!m_Focused) return;
    engine::Scene* scene = engine::SceneManager::Active();
    if (!scene) return;
    // Under a modal panel the game stands still; the panel plays on in the frame's real time.
    engine::Time::BeginFrame(dt, scene->Paused());
    scene->RunFrame();
    std::string error;
    if (!engine::SceneManager::ProcessPendingLoad(&error)) Logger::e(error);
    // An ad that the frame put up pauses the game before the next one.
    SyncAdPause();
}

void Runtime::PressKey(engine::Key key) {
    if (key == engine::Key::F11 && m_Desktop) m_Desktop->ToggleFullscreen();
    engine::Input::KeyPressed(key);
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
    if (!focused) engine::Input::CancelAll();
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
    engine::SceneManager::UnloadAll();
    engine::Tweens::KillAll();
    m_Focused = m_WindowFocused = true;
    m_AdUp = false;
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
    m_SceneRenderer.Draw(*m_ShotRenderer);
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

static void ReportFirstFrame() {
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

bool Runtime::OpenWindow(std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    // Touches come as finger events and the mouse as mouse events; take each once.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // SDL leaves the signals to our handlers; a loop asleep in SDL_WaitEvent still wakes.
    m_QuitForwarder = std::make_unique<engine::QuitEventForwarder>();
    m_Desktop = std::make_unique<DesktopWindow>();
    if (!m_Desktop->Open(m_Options, GameAssets::Dir(), error)) return false;
    m_Window = m_Desktop->Get();
    SDL_DisplayMode mode{};
    m_Pacer =
        engine::FramePacer(SDL_GetWindowDisplayMode(m_Window, &mode) == 0 ? mode.refresh_rate : 0);
    m_WindowRenderer = engine::SdlRenderer::CreateForWindow(m_Window, true, &error);
    if (!m_WindowRenderer) return false;
    UpdateScreenSize();
    // Show the backdrop at once, as a phone shows its launch colour, while the game loads.
    m_WindowRenderer->Begin(engine::Color::Rgba8(46, 26, 14));
    m_WindowRenderer->End();
    ReportFirstFrame();
    return true;
}

void Runtime::UpdateScreenSize() {
    const engine::Vec2Int size = m_WindowRenderer->OutputSize();
    engine::Screen::SetSize(size.x, size.y);
    m_Redraw = true;
}

bool Runtime::NeedsFrames() {
    engine::Scene* scene = engine::SceneManager::Active();
    const bool requested = scene && scene->TakeFrameRequest();
    return requested || Moving();
}

bool Runtime::Moving() const {
    const engine::Scene* scene = engine::SceneManager::Active();
    return engine::Tweens::ActiveCount() > 0 ||
           (scene && !scene->Paused() && scene->Sequences().NeedsFrame()) ||
           engine::Input::AnyFingerDown() || engine::Input::HasPendingEvents() ||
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
    if (m_Desktop) m_Desktop->HandleEvent(e);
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
                engine::Input::FingerDown(kMouseFinger, mouse(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                engine::Input::FingerMove(kMouseFinger, mouse(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                engine::Input::FingerUp(kMouseFinger, mouse(e.button.x, e.button.y));
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            // A phone's back key comes as AC_BACK; a desktop has Escape.
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                PressKey(engine::Key::Escape);
            if (e.key.keysym.sym == SDLK_F11) PressKey(engine::Key::F11);
            break;
        case SDL_FINGERDOWN:
            engine::Input::FingerDown(static_cast<int64_t>(e.tfinger.fingerId),
                                      finger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            engine::Input::FingerMove(static_cast<int64_t>(e.tfinger.fingerId),
                                      finger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            engine::Input::FingerUp(static_cast<int64_t>(e.tfinger.fingerId),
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

namespace {
// Waits for an event for up to `seconds` (forever when infinite); true when one came.
bool WaitEventFor(SDL_Event& e, double seconds) {
    if (std::isinf(seconds)) return SDL_WaitEvent(&e) != 0;
    return SDL_WaitEventTimeout(&e, std::max(1, static_cast<int>(std::ceil(seconds * 1000)))) != 0;
}
}  // namespace

bool Runtime::WindowPass(double until) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    auto clock = [freq] { return static_cast<double>(SDL_GetPerformanceCounter()) / freq; };
    if (m_LastFrame == 0) m_LastFrame = SDL_GetPerformanceCounter();
    bool quit = false;
    for (;;) {
        if (QuitRequested()) return false;
        const bool busy = m_Redraw || NeedsFrames();
        SDL_Event e;
        bool wokeByEvent = false;
        double due = std::numeric_limits<double>::infinity();
        if (!m_WindowFocused) {
            // In the background: nothing runs until an event comes.
            const bool got = WaitEventFor(e, until - clock());
            if (got) HandleEvent(e, quit);
            m_LastFrame = SDL_GetPerformanceCounter();
            if (!got) return true;
        } else if (!busy) {
            // At rest: sleep until an event, or until a timed wait is due. The rest may have
            // begun before events that changed nothing, so its real time counts.
            engine::Scene* scene = engine::SceneManager::Active();
            due = NextDue(scene);
            const double rested = (SDL_GetPerformanceCounter() - m_LastFrame) / freq;
            const double wait = due - engine::Time::Now() - rested;
            const double left = until - clock();
            if (WaitEventFor(e, std::min(wait, left))) {
                HandleEvent(e, quit);
                wokeByEvent = true;
            } else if (left < wait) {
                return true;  // the caller's time is up before anything was due
            }
        }
        while (SDL_PollEvent(&e))
            HandleEvent(e, quit);
        if (quit) {
            m_WindowClosed = true;
            return false;
        }
        // Woken by something that changes nothing on screen (a hovering mouse): rest on.
        if (m_WindowFocused && !busy && wokeByEvent && !m_Redraw && !NeedsFrames()) {
            if (clock() >= until) return true;
            continue;
        }

        const Uint64 now = SDL_GetPerformanceCounter();
        const float real = static_cast<float>((now - m_LastFrame) / freq);
        m_LastFrame = now;
        float dt;
        if (busy) {
            dt = std::min(real, 0.1f);  // a hitch never teleports what moves
        } else if (wokeByEvent) {
            // Game time catches up with a pending timed wait, but nothing leaps after a rest.
            const double toDue = due - engine::Time::Now();
            dt = std::isinf(toDue) ? kFrame
                                   : std::max(kFrame, std::min(real, static_cast<float>(toDue)));
        } else {
            dt = real;
        }
        if (m_WindowFocused) Frame(dt);
        m_SceneRenderer.Draw(*m_WindowRenderer);
        ++m_FramesPresented;
        m_Redraw = false;
        ReportBoardFrame();
        const double presented = clock();
        const double sleep = m_Pacer.AfterPresent(presented, m_WindowRenderer->Vsynced(), busy);
        // To the microsecond: whole milliseconds would space frames 16 and 17 ms apart.
        if (sleep > 0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
        return true;
    }
}

int Runtime::RunWindow() {
    while (WindowPass(std::numeric_limits<double>::infinity())) {
    }
    // Closing the window, or the quit panel's button, is leaving the game: the game sees the
    // focus go first, and saves.
    SetFocus(false);
    if (m_Desktop) m_Desktop->Remember();
    return 0;
}

void Runtime::ScriptFrame() {
    if (!Windowed()) {
        // Headless, the frame request is taken where the window's loop would take it.
        if (engine::Scene* scene = engine::SceneManager::Active()) scene->TakeFrameRequest();
        Frame(kFrame);
        return;
    }
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    WindowPass(static_cast<double>(SDL_GetPerformanceCounter()) / freq + m_Pacer.Period());
}

void Runtime::RunFor(double seconds) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    auto clock = [freq] { return static_cast<double>(SDL_GetPerformanceCounter()) / freq; };
    const double until = clock() + seconds;
    while (clock() < until && WindowPass(until)) {
    }
}
