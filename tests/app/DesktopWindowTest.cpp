// The desktop window under SDL's display-less video drivers: its place through the settings and
// a restart, F11, its icon and its minimum.

#include "app/DesktopWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/Runtime.h"
#include "engine/Store.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"
#include "support/TempFolder.h"

// Lets gtest print a readable rectangle when a comparison fails. It stands outside the unnamed
// namespace, beside WindowRect, because gtest finds it by argument-dependent lookup. Size comes
// before position here, while the struct is initialised as x, y, w, h: {30, 40, 400, 700} prints
// as 400x700@30,40.
static std::ostream& operator<<(std::ostream& out, const WindowRect& r) {
    return out << r.w << "x" << r.h << "@" << r.x << "," << r.y;
}

namespace {

void UseDummyDrivers() {
    // A run from a desktop's terminal would otherwise open real windows.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // The last argument 0 keeps a value that is already set, so a driver chosen in the environment
    // still wins.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

WindowRect PlaceOf(SDL_Window* window) {
    WindowRect r;
    SDL_GetWindowPosition(window, &r.x, &r.y);
    SDL_GetWindowSize(window, &r.w, &r.h);
    return r;
}

bool Fullscreen(SDL_Window* window) {
    // SDL_WINDOW_FULLSCREEN_DESKTOP is several bits and includes SDL_WINDOW_FULLSCREEN, so the
    // whole mask is compared. A test for non-zero would also accept an exclusive fullscreen
    // window.
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
           SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void PushWindowEvent(SDL_Window* window, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = event;
    // SDL copies the event into its queue, so the local may go out of scope. Nothing reacts until
    // the queue is next read, by RunWindow, HandlePending or HandleUntilTheSaveIsDue.
    SDL_PushEvent(&e);
}

const char* kIconSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'>"
    "<rect width='16' height='16' rx='3' fill='#b5763c'/></svg>";

// The real game in a window, on a data folder of its own.
class WindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        UseDummyDrivers();
        ASSERT_FALSE(m_temp.Path().empty());
    }

    std::unique_ptr<Runtime> Start(Options o = {}) {
        // Every start in a test uses the same data folder, whatever the options say, which is how
        // a second start sees what the first one stored.
        o.dataDir = m_data;
        auto runtime = std::make_unique<Runtime>(o);
        std::string error;
        // Boot runs only if Init succeeded. The checks are EXPECT because ASSERT cannot be used in
        // a function that returns a value.
        EXPECT_TRUE(runtime->Init(error) && runtime->Boot(error)) << error;
        EXPECT_TRUE(runtime->Window());
        return runtime;
    }
    // Closing the window, as the player's close button does.
    static void Close(Runtime& runtime) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        // The quit is queued before the loop starts, so RunWindow handles what the test queued
        // earlier, reaches the quit and returns instead of running on.
        SDL_PushEvent(&quit);
        EXPECT_EQ(runtime.RunWindow(), 0);
    }
    std::optional<std::string> Stored() {
        // Opens the store anew from the folder, so the answer is what reached the disk. The tests
        // call it after the runtime's block has ended.
        auto store = engine::OpenStore(m_data, [](const std::string&) {});
        return store->GetString(DesktopWindow::PREFS_WINDOW_PLACE);
    }
    void Store(const std::function<void(engine::Store&)>& write) {
        auto store = engine::OpenStore(m_data, [](const std::string&) {});
        write(*store);
    }
    // The first display's usable area, once SDL has said what it is.
    static WindowRect Display() {
        // SDL counts the initialisations of a subsystem, so this pair leaves video running if a
        // window already uses it, and otherwise starts and stops it just for the query.
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        const std::vector<WindowRect> displays = DesktopWindow::UsableDisplays();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return displays.empty() ? WindowRect{} : displays.front();
    }
    static WindowRect DefaultPlace() {
        const WindowRect d = Display();
        // The default is 450x800, centred in the usable area, with the height cut to the
        // display's. On a usable area of 1024x768 at 0,0 it is 450x768 at x = (1024 - 450) / 2 =
        // 287 and y = 0.
        const int h = std::min(800, d.h);
        return {d.x + (d.w - 450) / 2, d.y + (d.h - h) / 2, 450, h};
    }

    TempFolder m_temp;
    std::string m_data = m_temp.Path() + "/data";
};

TEST_F(WindowRun, ItsPlaceIsStoredAsItClosesAndComesBackOnTheNextStart) {
    const WindowRect moved{30, 40, 400, 700};
    {
        auto runtime = Start();
        EXPECT_EQ(PlaceOf(runtime->Window()), DefaultPlace()) << "a first start";
        SDL_SetWindowSize(runtime->Window(), moved.w, moved.h);
        SDL_SetWindowPosition(runtime->Window(), moved.x, moved.y);
        // Queued by hand so that the window is told of the move; the loop in Close handles it
        // ahead of the quit.
        PushWindowEvent(runtime->Window(), SDL_WINDOWEVENT_MOVED);
        Close(*runtime);
    }
    EXPECT_EQ(Stored(), "400x700@30,40");
    auto runtime = Start();
    EXPECT_EQ(PlaceOf(runtime->Window()), moved);
}

TEST_F(WindowRun, AStoredPlaceIsBroughtOnScreenAndGarbageGivesTheDefault) {
    const WindowRect d = Display();
    struct Case {
        const char* name;
        std::function<void(engine::Store&)> write;
        WindowRect expected;
        bool logged = false;
    };
    // Makes a writer for one stored text. The value is captured by copy because the writer runs in
    // the loop below, long after this call has returned.
    auto text = [](std::string value) {
        return [value](engine::Store& s) { s.SetString(DesktopWindow::PREFS_WINDOW_PLACE, value); };
    };
    // A size that fits is kept and only its position is shifted: on a 1024 wide display at 0,0 the
    // piece half off the edge is stored at x = 924 and comes back at 1024 - 380 = 644. A size that
    // is too large becomes the whole usable area. A place on no display, unreadable text or a
    // value of another type gives the default, and just the last two are logged.
    const Case cases[] = {
        {"on screen", text("380x660@10,20"), {10, 20, 380, 660}},
        {"off every display", text("450x800@20000,20000"), DefaultPlace()},
        {"larger than the display", text("8000x8000@0,0"), d},
        {"half off the right edge",
         text("380x660@" + std::to_string(d.x + d.w - 100) + ",0"),
         {d.x + d.w - 380, d.y, 380, 660}},
        {"garbage", text("a window, please"), DefaultPlace(), true},
        {"garbage over lines", text("450x800@1,1\n" + std::string(5000, 'x')), DefaultPlace(),
         true},
        {"a number, not text",
         [](engine::Store& s) { s.SetInt(DesktopWindow::PREFS_WINDOW_PLACE, 7); }, DefaultPlace(),
         true},
    };
    Logger::SetCapture(true);
    for (const Case& c : cases) {
        Store([&](engine::Store& s) {
            // The cases share one data folder, so whatever the previous run stored is removed
            // first.
            s.DeleteAll();
            c.write(s);
        });
        // Drops the lines logged while the store was written, so that only those of the start
        // below are counted.
        Logger::TakeCapturedLines();
        auto runtime = Start();
        EXPECT_EQ(PlaceOf(runtime->Window()), c.expected) << c.name;
        int logged = 0;
        for (const std::string& line : Logger::TakeCapturedLines()) {
            if (line.find("Window: the stored place") == std::string::npos) continue;
            ++logged;
            // The case with 5000 extra characters and a line break must still give one short line,
            // so the stored text cannot be logged whole.
            EXPECT_LT(line.size(), 200u) << c.name << ": " << line;
            EXPECT_EQ(line.find('\n'), std::string::npos) << c.name;
        }
        EXPECT_EQ(logged, c.logged ? 1 : 0) << c.name;
    }
    Logger::SetCapture(false);
}

TEST_F(WindowRun, TheCommandLinesSizeWinsForThisRunAlone) {
    Store(
        [](engine::Store& s) { s.SetString(DesktopWindow::PREFS_WINDOW_PLACE, "400x700@30,40"); });
    Options o;
    o.width = 380;
    o.height = 660;
    // Marks the width and height as asked for on the command line, so they replace the stored
    // 400x700 while the stored position 30,40 still applies.
    o.sizeGiven = true;
    {
        auto runtime = Start(o);
        EXPECT_EQ(PlaceOf(runtime->Window()), (WindowRect{30, 40, 380, 660}));
        SDL_SetWindowPosition(runtime->Window(), 50, 60);
        PushWindowEvent(runtime->Window(), SDL_WINDOWEVENT_MOVED);
        Close(*runtime);
    }
    EXPECT_EQ(Stored(), "400x700@50,60") << "the move is kept, the stored size too";
}

TEST_F(WindowRun, F11TakesTheWindowToTheWholeScreenAndBackAndItsPlaceIsTheWindowedOne) {
    {
        auto runtime = Start();
        ASSERT_FALSE(Fullscreen(runtime->Window()));
        runtime->PressKey(engine::Key::F11);
        EXPECT_TRUE(Fullscreen(runtime->Window()));
        runtime->PressKey(engine::Key::F11);
        EXPECT_FALSE(Fullscreen(runtime->Window()));
        EXPECT_EQ(PlaceOf(runtime->Window()), DefaultPlace());
        runtime->PressKey(engine::Key::F11);
        Close(*runtime);  // closed while fullscreen
    }
    // The last close happened in fullscreen, yet the place on disk is the windowed one from before
    // F11.
    EXPECT_EQ(Stored(), WindowGeometry::Format(DefaultPlace()));
    Options o;
    o.fullscreen = true;
    auto runtime = Start(o);
    EXPECT_TRUE(Fullscreen(runtime->Window())) << "--fullscreen";
    runtime->PressKey(engine::Key::F11);
    EXPECT_FALSE(Fullscreen(runtime->Window()));
}

// The window alone, on a store in memory, for what happens between events.
class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseDummyDrivers();
        // The timer subsystem is needed as well as video, because the window's delayed save is
        // driven by a timer.
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER), 0) << SDL_GetError();
        PrefsUtils::SetStore(&m_store);
        Logger::SetCapture(true);
        Logger::TakeCapturedLines();
    }
    void TearDown() override {
        // The window goes first, while SDL and the store it may still use exist. The store is then
        // detached from PrefsUtils before the fixture's members are destroyed, so no pointer to it
        // is left for the next test.
        m_window.reset();
        Logger::SetCapture(false);
        PrefsUtils::SetStore(nullptr);
        SDL_Quit();
    }
    void Open(const std::string& assetDir) {
        // Assigning the new object destroys any earlier window before the new one is opened, so a
        // test may call this repeatedly.
        m_window = std::make_unique<DesktopWindow>();
        std::string error;
        ASSERT_TRUE(m_window->Open(Options{}, assetDir, error)) << error;
    }
    // Hands the window every event until its save timer's has come, or a few seconds pass.
    bool HandleUntilTheSaveIsDue() {
        const Uint64 end = SDL_GetTicks64() + 5000;
        SDL_Event e;
        while (SDL_GetTicks64() < end) {
            // The wait is cut into 50 ms pieces so that the deadline is checked even when no event
            // comes.
            if (!SDL_WaitEventTimeout(&e, 50)) continue;
            m_window->HandleEvent(e);
            // Types from SDL_USEREVENT up belong to the application, here the save timer's. The
            // event is handled before this check, so on true the save has already been acted on.
            if (e.type >= SDL_USEREVENT) return true;
        }
        return false;
    }
    std::optional<std::string> Stored() const {
        return m_store.GetString(DesktopWindow::PREFS_WINDOW_PLACE);
    }
    void HandlePending() {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            m_window->HandleEvent(e);
    }
    int IconLines() {
        int n = 0;
        // Taking the lines also clears them, so each call counts just the icon messages since the
        // previous one. The file's path must be in the line too.
        for (const std::string& line : Logger::TakeCapturedLines())
            if (line.find("Window icon: ") != std::string::npos &&
                line.find(m_temp.File(DesktopWindow::ICON_FILE)) != std::string::npos)
                ++n;
        return n;
    }

    TempFolder m_temp;
    engine::MemoryStore m_store;
    std::unique_ptr<DesktopWindow> m_window;
};

TEST_F(DesktopWindowTest, AResizeIsStoredAMomentAfterItAndAFullscreenSizeNever) {
    Open(m_temp.Path());
    SDL_Window* w = m_window->Get();
    // Clears the events left by the opening, so that what follows comes from the resize.
    HandlePending();
    SDL_SetWindowSize(w, 400, 600);
    HandlePending();
    EXPECT_FALSE(Stored()) << "not at every step of a drag";
    ASSERT_TRUE(HandleUntilTheSaveIsDue());
    EXPECT_EQ(Stored(), WindowGeometry::Format(PlaceOf(w)));

    SDL_SetWindowPosition(w, 10, 20);
    const WindowRect windowed = PlaceOf(w);
    m_window->ToggleFullscreen();
    ASSERT_TRUE(Fullscreen(w));
    // No event has been handled since the toggle, so ToggleFullscreen itself must store the
    // windowed place before it returns.
    EXPECT_EQ(Stored(), WindowGeometry::Format(windowed))
        << "the place to come back to, stored as the screen takes over";
    ASSERT_TRUE(HandleUntilTheSaveIsDue()) << "the resize to the whole screen";
    // Losing the focus gives the window one more event to act on while fullscreen; the stored
    // place must survive that as well as the timer.
    PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_LOST);
    HandlePending();
    EXPECT_EQ(Stored(), WindowGeometry::Format(windowed))
        << "the fullscreen size is not the player's";
    m_window->ToggleFullscreen();
    EXPECT_FALSE(Fullscreen(w));
    EXPECT_EQ(PlaceOf(w), windowed) << "back where it was";
}

TEST_F(DesktopWindowTest, AMissingOrBrokenIconIsLoggedOnceAndTheWindowOpensAnyway) {
    Open(m_temp.Path());
    EXPECT_TRUE(m_window->Get());
    EXPECT_EQ(IconLines(), 1) << "missing";
    // An ofstream does not create missing folders, so the icon's folder is made first.
    std::filesystem::create_directories(m_temp.File("icon"));
    std::ofstream(m_temp.File(DesktopWindow::ICON_FILE)) << "<svg";
    Open(m_temp.Path());
    EXPECT_EQ(IconLines(), 1) << "broken";
    std::ofstream(m_temp.File(DesktopWindow::ICON_FILE)) << kIconSvg;
    Open(m_temp.Path());
    EXPECT_EQ(IconLines(), 0) << "a good one";
}

TEST_F(DesktopWindowTest, TheMinimumKeepsTheBoardReadable) {
    Open(m_temp.Path());
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(m_window->Get(), &w, &h);
    // The minimum is worked out from the display, so the expected value is computed for the same
    // one that the window opened on.
    EXPECT_EQ((WindowSize{w, h}), WindowGeometry::Minimum(DesktopWindow::UsableDisplays().front()));
    // Asks for less than the minimum; the size read back must have been held at the limit. The
    // limit is capped by the display's size, since a small screen may not have room for MINIMUM.
    SDL_SetWindowSize(m_window->Get(), 100, 100);
    SDL_GetWindowSize(m_window->Get(), &w, &h);
    EXPECT_GE(w, std::min(WindowGeometry::MINIMUM.w, DesktopWindow::UsableDisplays().front().w));
    EXPECT_GE(h, std::min(WindowGeometry::MINIMUM.h, DesktopWindow::UsableDisplays().front().h));
}

}  // namespace
