#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/Options.h"
#include "engine/FramePacer.h"
#include "engine/Input.h"
#include "engine/SceneRenderer.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "scene/GameAssets.h"
#include "sound/SoundLibrary.h"
#include "sound/SoundRecord.h"

class LocalAdNetwork;
struct SDL_Window;
union SDL_Event;
namespace engine {
class Renderer;
class Scene;
class SdlRenderer;
class Store;
}  // namespace engine

// Whether a window event can change what is on screen; a pointer hovering with no button held
// cannot, so it draws nothing.
bool EventChangesScreen(const SDL_Event& e);

// The game's run: the store, the assets, the scenes and the frame loop, for the window and for
// headless runs alike. What differs between the desktop and the browser (the data folder or the
// page's storage, the window or the canvas, the loop that waits for events or for the browser's
// frames) is in Runtime.Desktop.cpp and web/Runtime.Web.cpp, one of which is built.
class Runtime {
public:
    // What only one platform has: the desktop's window, folder lock and signal forwarder, or
    // the page's frame requests. Each platform's file defines it.
    struct PlatformParts;
    PlatformParts& Platform() { return *m_Platform; }

    explicit Runtime(Options options);
    ~Runtime();

    bool Init(std::string& error);
    // Opens the bootstrap scene, which opens the game scene.
    bool Boot(std::string& error);
    // One frame: the touch snapshot, then (unless the game is paused) the game's steps.
    void Frame(float dt);
    // The application's focus, as the window or a script gives it. The game also loses focus
    // while a full-screen ad is up, as on a phone; Focused() is the game's.
    void SetFocus(bool focused);
    bool Focused() const { return m_Focused; }
    // A key pressed and let go, from the window or a script alike. F11 also takes the window to
    // the whole screen and back.
    void PressKey(engine::Key key);
    // The game has asked to end (its quit panel), its window was closed, or a signal asked the
    // program to end: the window loop, or a script, stops after the frame and saves as a focus
    // loss does.
    bool QuitRequested() const;
    // Where the platform's touches and keys go: the loaded scene's input, or, while none is
    // loaded (a load that failed), the runtime's own, which keeps them until a boot clears it.
    engine::Input& Input();
    const engine::Input& Input() const;
    // The process's game time: the frames run and the seconds passed since start, across
    // restarts. Each scene the runtime loads starts its clock from it, and it follows the
    // scene's clock frame by frame.
    const engine::Time& Clock() const { return m_Clock; }
    // The house ad network that the game's controller uses.
    LocalAdNetwork& Ads() { return *m_Ads; }
    // The sounds played since the last snapshot took them; only a script run records any.
    SoundRecord& PlayedSounds() { return m_SoundRecord; }
    // Quit as a player would and start again from the bootstrap, keeping the store.
    bool Restart(std::string& error);
    bool Shot(const std::string& path, std::string& error);
    // The desktop window's loop; returns the exit status.
    int RunWindow();
    bool Windowed() const { return m_Window != nullptr; }
    // One frame of a script. Headless: a fixed 1/60 s frame. In a window: one pass of the
    // window's loop in real time, drawn on demand and paced as a player's window is; a pass
    // that has nothing to draw lasts one display period.
    void ScriptFrame();
    // In a window: lets that much real time pass through the window's loop.
    void RunFor(double seconds);
    // Frames the window's loop has presented.
    uint64_t FramesPresented() const { return m_FramesPresented; }
    // Nothing moves, no frame is asked for and no timed wait is to come: the window's loop
    // sleeps until the next event. Unlike NeedsFrames, it leaves the frame request to the loop.
    bool AtRest() const;
    engine::Store& Store() { return *m_Store; }
    // The desktop window; null in a headless run.
    SDL_Window* Window() const { return m_Window; }
    // The data folder takes no writes (read-only, full, a damaged file that cannot be moved
    // aside): the game plays from what it read and saves nothing. The player is to be told once.
    bool SavingOff() const;
    const Options& options() const { return m_Options; }
    // Whether the window loop draws another frame now rather than waiting for an event. It takes
    // the scene's frame request, as the loop does once a frame.
    bool NeedsFrames();

private:
    bool OpenSettings(std::string& error);
    bool OpenSettingsIn(const std::string& folder, std::string& error);
    // The keys the game reads, each no longer than any it writes.
    static engine::StoreOptions WantedSettings();
    bool OpenWindow(std::string& error);
    // The platform's own share of an event (the desktop window's moves and resizes), of the
    // shutdown, and of F11.
    void PlatformEvent(const SDL_Event& e);
    void ClosePlatform();
    void ToggleFullscreen();
    void HandleEvent(const SDL_Event& e, bool& quit);
    // Draws the frame to the window and counts it.
    void Present();
    static void ReportFirstFrame();
    // One pass of the window's loop: waits for an event, a timed wait or `until` (seconds on
    // the performance counter), whichever comes first, then runs and draws a frame if anything
    // changed or moves. False once the window is closed or the game has ended.
    bool WindowPass(double until);
    // Whatever is moving asks for the next frame.
    bool Moving() const;
    // When the scene's next timed wait is due, in game time; +infinity for none.
    static double NextDue(const engine::Scene* scene);
    // The scene's game time, which its waits are due in; 0 for none, which has nothing due.
    static double GameTime(const engine::Scene* scene);
    void ReportBoardFrame();
    void UpdateScreenSize();
    void Shutdown();
    // Pauses the game while a full-screen ad is up, and gives it focus back once it is gone.
    void SyncAdPause();
    void ApplyFocus();

    Options m_Options;
    // Declared before the store, so that the desktop's folder lock is let go only once the
    // store is closed.
    std::unique_ptr<PlatformParts> m_Platform;
    std::unique_ptr<engine::Store> m_Store;
    // Loaded once in Init and kept for every scene the run builds, restarts included: the scenes
    // point into them, and go before them.
    GameAssets m_Assets;
    // Loaded once the mixer is open, and let go before it closes.
    SoundLibrary m_SoundLibrary;
    // What a script run's scenes played, restarts included; a window's scenes record nothing.
    SoundRecord m_SoundRecord;
    engine::SceneRenderer m_SceneRenderer;
    std::unique_ptr<engine::SdlRenderer> m_WindowRenderer;
    std::unique_ptr<engine::SdlRenderer> m_ShotRenderer;
    SDL_Window* m_Window = nullptr;  // the window's or the canvas's, while it is open
    std::unique_ptr<LocalAdNetwork> m_Ads;
    engine::Input m_InputWithoutScene;
    engine::Time m_Clock;
    bool m_Focused = true;
    bool m_WindowFocused = true;
    bool m_AdUp = false;
    bool m_Redraw = true;
    engine::FramePacer m_Pacer;
    bool m_Booted = false;
    bool m_WindowClosed = false;
    uint64_t m_LastFrame = 0;  // performance counter when the last frame ran
    uint64_t m_FramesPresented = 0;
    bool m_BoardFrameToReport = false;  // for the start-up benchmark, see ReportBoardFrame
};
