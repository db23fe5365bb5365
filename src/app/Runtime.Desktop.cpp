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
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

#include "ads/LocalAdNetwork.h"
#include "app/DesktopWindow.h"
#include "engine/FolderLock.h"
#include "engine/QuitSignals.h"
#include "engine/SceneManager.h"
#include "engine/SdlRenderer.h"
#include "engine/Store.h"
#include "foundation/Logger.h"

// The desktop's side of the run: the data folder and its lock, the window, and a loop that
// sleeps in SDL's event wait while nothing moves.

struct Runtime::PlatformParts {
    // Held until the store is closed: the member order in Runtime sees to it.
    std::unique_ptr<engine::FolderLock> folderLock;
    std::unique_ptr<engine::QuitEventForwarder> quitForwarder;
    std::unique_ptr<DesktopWindow> desktop;
};

namespace {
constexpr float kFrame = 1.f / 60.f;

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

}  // namespace

Runtime::Runtime(Options options)
    : m_Options(std::move(options)), m_Platform(std::make_unique<PlatformParts>()) {}

Runtime::~Runtime() {
    Shutdown();
}

void Runtime::ClosePlatform() {
    m_Platform->quitForwarder.reset();
    if (m_Platform->desktop) {
        m_Platform->desktop.reset();
        m_Window = nullptr;
        SDL_Quit();
    }
}

void Runtime::PlatformEvent(const SDL_Event& e) {
    if (m_Platform->desktop) m_Platform->desktop->HandleEvent(e);
}

void Runtime::ToggleFullscreen() {
    if (m_Platform->desktop) m_Platform->desktop->ToggleFullscreen();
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
    switch (engine::FolderLock::Acquire(folder, m_Platform->folderLock, lockError)) {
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
    m_Store = engine::OpenStore(
        folder, [](const std::string& message) { Logger::e(message); }, WantedSettings());
    return true;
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
    m_Platform->quitForwarder = std::make_unique<engine::QuitEventForwarder>();
    m_Platform->desktop = std::make_unique<DesktopWindow>();
    if (!m_Platform->desktop->Open(m_Options, m_Assets.Dir(), error)) return false;
    m_Window = m_Platform->desktop->Get();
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
            const double wait = due - GameTime(scene) - rested;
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
            const double toDue = due - GameTime(engine::SceneManager::Active());
            dt = std::isinf(toDue) ? kFrame
                                   : std::max(kFrame, std::min(real, static_cast<float>(toDue)));
        } else {
            dt = real;
        }
        if (m_WindowFocused) Frame(dt);
        Present();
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
    if (m_Platform->desktop) m_Platform->desktop->Remember();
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
