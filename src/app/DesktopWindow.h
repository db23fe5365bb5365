#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/WindowGeometry.h"

// The desktop window as a player expects it: it opens where it was left, within the screens
// there are now, wears the game's icon, stays big enough for the board to be read, and goes to
// the whole screen and back.
class DesktopWindow {
public:
    static constexpr const char* PREFS_WINDOW_PLACE = "prefs_window_place";
    // Under the asset folder. A window without it keeps the desktop's default icon.
    static constexpr const char* ICON_FILE = "icon/tenfold.svg";
    static constexpr int ICON_SIZE = 128;
    // A move or a resize is written this long after the last one, not at every step of a drag.
    static constexpr Uint32 SAVE_DELAY_MS = 500;

    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // SDL's video must be up. The place comes from the settings, fitted to the displays.
    bool Open(const Options& options, const std::string& assetDir, std::string& error);
    SDL_Window* Get() const { return m_Window; }

    // Every event goes through here: moves and resizes, focus losses and the wait's own event.
    void HandleEvent(const SDL_Event& e);
    // Stores where the window is now, unless it is fullscreen, maximised or minimised (the
    // place it had before stays stored).
    void Remember();
    void ToggleFullscreen();

    // The displays' usable areas (without panels and docks), in SDL's order.
    static std::vector<WindowRect> UsableDisplays();

private:
    std::optional<WindowRect> ReadStored() const;
    void SetIcon(const std::string& path);
    void ArmSave();
    WindowRect CurrentPlace() const;
    void Settle();

    SDL_Window* m_Window = nullptr;
    std::optional<WindowPlaceRecord> m_Record;
    SDL_TimerID m_SaveTimer = 0;
    // Where the window was last asked to be (opening, or back from fullscreen), until its frame
    // shows where the window manager put it.
    std::optional<WindowRect> m_Asked;
    // Where the window goes back to from fullscreen; none when it was maximised.
    std::optional<WindowRect> m_Windowed;
};
