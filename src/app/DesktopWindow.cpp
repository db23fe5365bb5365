/*
 * Opens the game's SDL window at a place worked out from the settings, the options and the
 * displays, and stores where the player leaves it. HandleEvent drives the rest: the window's
 * events give Settle its chance to correct the place once the frame is known, a move or resize
 * restarts a timer, and the timer's event comes back through HandleEvent to reach Remember.
 * m_Asked marks a correction still due, and Remember stores nothing until Open has set m_Record as
 * its last step.
 */
#include "app/DesktopWindow.h"

#include "engine/SvgSurface.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"

namespace {

// The event the save timer posts, so that the write happens on the main thread.
Uint32 SaveEventType() {
    // Registered at the first call and kept. C++ guards the initialisation, so the timer's thread
    // and the main thread get the same number.
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

// Runs on SDL's timer thread, so it just queues an event and touches neither the window nor the
// settings.
Uint32 PostSaveEvent(Uint32, void*) {
    SDL_Event e{};
    e.type = SaveEventType();
    SDL_PushEvent(&e);
    return 0;  // once
}

// Stored garbage, shown on one log line and not at any length.
std::string Printable(const std::string& text) {
    std::string shown = text.substr(0, 40);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    // Replacing characters keeps the length, so the sizes differ only when the text was cut: 50
    // bytes give the first 40 and three dots.
    return text.size() > shown.size() ? shown + "..." : shown;
}

}  // namespace

DesktopWindow::~DesktopWindow() {
    if (m_SaveTimer) SDL_RemoveTimer(m_SaveTimer);
    if (m_Window) SDL_DestroyWindow(m_Window);
}

std::vector<WindowRect> DesktopWindow::UsableDisplays() {
    std::vector<WindowRect> displays;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r;
        // Without a usable area the whole screen is taken, and a display that gives neither is
        // left out. A failed count is negative, which skips the loop and returns an empty list.
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0)
            displays.push_back({r.x, r.y, r.w, r.h});
    }
    return displays;
}

std::optional<WindowRect> DesktopWindow::ReadStored() const {
    engine::Store& store = PrefsUtils::GetStore();
    // A missing key is normal and stays quiet; a key whose value is not text or does not parse is
    // logged.
    if (!store.HasKey(PREFS_WINDOW_PLACE)) return std::nullopt;
    const std::optional<std::string> text = store.GetString(PREFS_WINDOW_PLACE);
    std::optional<WindowRect> place = text ? WindowGeometry::Parse(*text) : std::nullopt;
    if (!place)
        Logger::e("Window: the stored place " +
                  (text ? "\"" + Printable(*text) + "\"" : "(not text)") +
                  " is not WIDTHxHEIGHT@X,Y; the window opens at its default place");
    return place;
}

bool DesktopWindow::Open(const Options& options, const std::string& assetDir, std::string& error) {
    const std::vector<WindowRect> displays = UsableDisplays();
    const std::optional<WindowRect> stored = ReadStored();
    const WindowRect place = WindowGeometry::Opening(stored, {options.width, options.height},
                                                     options.sizeGiven, displays);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m_Window = SDL_CreateWindow("Tenfold", place.x, place.y, place.w, place.h, flags);
    if (!m_Window) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    const int display = SDL_GetWindowDisplayIndex(m_Window);
    // This rectangle is used as it is when the window's display is not known.
    SDL_Rect usable{0, 0, WindowGeometry::MINIMUM.w, WindowGeometry::MINIMUM.h};
    if (display >= 0) SDL_GetDisplayUsableBounds(display, &usable);
    const WindowSize least = WindowGeometry::Minimum({usable.x, usable.y, usable.w, usable.h});
    SDL_SetWindowMinimumSize(m_Window, least.w, least.h);
    SetIcon(assetDir + "/" + ICON_FILE);
    // After a start in fullscreen, this is the place the window goes back to.
    m_Windowed = place;
    m_Asked = place;
    // The frame may not be there yet; then m_Asked stays set and a later window event tries again.
    Settle();
    // A size given on the command line is this run's; the stored one stays until a resize.
    const Options defaults;
    m_Record.emplace(
        stored, WindowSize{defaults.width, defaults.height},
        options.sizeGiven ? std::optional<WindowSize>(WindowSize{place.w, place.h}) : std::nullopt);
    return true;
}

void DesktopWindow::SetIcon(const std::string& path) {
    std::string why;
    engine::SurfacePtr icon = engine::RasteriseSvgFile(path, ICON_SIZE, &why);
    if (!icon) {
        Logger::e("Window icon: " + why + "; the window keeps the desktop's default icon");
        return;
    }
    SDL_SetWindowIcon(m_Window, icon.get());
}

void DesktopWindow::HandleEvent(const SDL_Event& e) {
    if (!m_Window) return;
    if (e.type == SaveEventType()) {
        Remember();
        return;
    }
    if (e.type != SDL_WINDOWEVENT || e.window.windowID != SDL_GetWindowID(m_Window)) return;
    Settle();
    switch (e.window.event) {
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Looked at once the window has settled: by then a maximised or fullscreen window
            // says so, and its size is not taken for the player's.
            ArmSave();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Remember();
            break;
        default:
            break;
    }
}

void DesktopWindow::Settle() {
    if (!m_Asked) return;
    if (SDL_GetWindowFlags(m_Window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) return;
    WindowBorders frame;
    if (SDL_GetWindowBordersSize(m_Window, &frame.top, &frame.left, &frame.bottom, &frame.right) !=
            0 ||
        (frame.top | frame.left | frame.bottom | frame.right) == 0)
        return;  // not framed yet, or never (no window manager)
    const WindowRect asked = *m_Asked;
    // Cleared before the window is moved: the events that follow find nothing asked, so the
    // correction is made once and cannot go back and forth with the window manager.
    m_Asked.reset();
    const std::optional<WindowRect> target =
        WindowGeometry::Settle(asked, CurrentPlace(), frame, UsableDisplays());
    if (!target) return;
    SDL_SetWindowSize(m_Window, target->w, target->h);
    SDL_SetWindowPosition(m_Window, target->x, target->y);
}

void DesktopWindow::ArmSave() {
    // Moves at 0, 200 and 400 ms each restart the wait, so one write follows at about 900 ms.
    if (m_SaveTimer) SDL_RemoveTimer(m_SaveTimer);
    m_SaveTimer = SDL_AddTimer(SAVE_DELAY_MS, PostSaveEvent, nullptr);
    if (!m_SaveTimer) Remember();  // no timer thread: write it now rather than never
}

void DesktopWindow::Remember() {
    if (!m_Window || !m_Record) return;
    const Uint32 flags = SDL_GetWindowFlags(m_Window);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    if (const std::optional<std::string> text = m_Record->Sample(CurrentPlace()))
        PrefsUtils::SetString(PREFS_WINDOW_PLACE, *text);
}

void DesktopWindow::ToggleFullscreen() {
    if (!m_Window) return;
    const Uint32 flags = SDL_GetWindowFlags(m_Window);
    // The desktop fullscreen flag contains this bit too, so the test catches both kinds.
    const bool full = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    if (!full) {
        // The place to come back to, before the screen takes it over.
        Remember();
        // Cleared first, so that a window maximised now does not return to a place kept from an
        // earlier switch.
        m_Windowed.reset();
        if (!(flags & SDL_WINDOW_MAXIMIZED)) m_Windowed = CurrentPlace();
    }
    if (SDL_SetWindowFullscreen(m_Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        Logger::e(std::string("Window: cannot ") + (full ? "leave" : "go to") +
                  " fullscreen: " + SDL_GetError());
        return;
    }
    // Without a window manager to put it back, the window would keep the screen's size.
    if (full && m_Windowed) {
        SDL_SetWindowSize(m_Window, m_Windowed->w, m_Windowed->h);
        SDL_SetWindowPosition(m_Window, m_Windowed->x, m_Windowed->y);
        // The window manager may shift the window again as it puts the frame back, so Settle gets
        // another correction to make.
        m_Asked = m_Windowed;
    }
}

// SDL gives the area inside the frame, in window coordinates, which is why Settle passes the
// borders separately.
WindowRect DesktopWindow::CurrentPlace() const {
    WindowRect now;
    SDL_GetWindowPosition(m_Window, &now.x, &now.y);
    SDL_GetWindowSize(m_Window, &now.w, &now.h);
    return now;
}
