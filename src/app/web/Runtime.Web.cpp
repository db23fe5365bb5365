#include "app/Runtime.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "ads/LocalAdNetwork.h"
#include "app/ScriptRunner.h"
#include "app/web/PageContract.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/SdlRenderer.h"
#include "engine/TextStore.h"
#include "engine/web/LocalStorageMedium.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"

// The browser's side of the run: the page's storage, the canvas, and a loop that the browser
// calls. Nothing asks for a frame while nothing moves: an event, or a timed wait coming due,
// asks for the next one.

namespace {
constexpr float kFrame = 1.f / 60.f;
constexpr const char* kStorageItem = "tenfold.store";
}  // namespace

struct Runtime::PlatformParts {
    explicit PlatformParts(Runtime& runtime) : rt(runtime) {}
    // An event that changes the screen, or the page coming back: the next frame is asked for.
    void WakeForEvent();
    void AskFrame();
    // One pass of the loop, as the browser calls it.
    void BrowserFrame(double nowMs);
    // Hands the events that came since the last frame to the game; the real time since then.
    float TakeEvents(double nowMs);
    // After a pass: the next frame when anything moves, else a timeout for the next timed wait,
    // else nothing until an event comes.
    void ScheduleNext();
    // The insets are the safe areas' in CSS pixels.
    void Resize(int cssWidth, int cssHeight, float top, float right, float bottom, float left);
    void Visible(bool visible);
    // Tells the page once, after the first frame is drawn (window.tenfold.ready).
    void FirstFrameShown();

    Runtime& rt;
    bool frameAsked = false;
    long timer = 0;  // a timeout for the next timed wait, 0 for none
    // The last pass asked for the next one: the game is moving, and its time runs on.
    bool moving = true;
    bool wokeByEvent = false;
    double lastFrameMs = 0;
    // A script drives the frames itself until it has ended.
    bool scripted = false;
    bool loopStarted = false;
    bool shown = false;  // the first frame is on the canvas
    // The script the page plays, while it runs, and what it waits for.
    ScriptRunner* script = nullptr;
    ScriptWait scriptWait;
    double scriptUntil = 0;
    // Goes on with the script once what it waits for has passed; at its end, the game plays on.
    void StepScript();
};

namespace {
Runtime* s_Runtime = nullptr;

// Hovering changes nothing, and at the page's rate would fill the queue between frames.
int DropHover(void*, SDL_Event* e) {
    return !(e->type == SDL_MOUSEMOTION && (e->motion.state & SDL_BUTTON_LMASK) == 0);
}
}  // namespace

Runtime::Runtime(Options options)
    : m_Options(std::move(options)), m_Platform(std::make_unique<PlatformParts>(*this)) {
    s_Runtime = this;
}

Runtime::~Runtime() {
    Shutdown();
    if (s_Runtime == this) s_Runtime = nullptr;
}

void Runtime::ClosePlatform() {
    if (m_Platform->timer) emscripten_clear_timeout(m_Platform->timer);
    m_Platform->timer = 0;
}

void Runtime::PlatformEvent(const SDL_Event&) {}

// The browser's own full screen is the player's to choose, with its own controls.
void Runtime::ToggleFullscreen() {}

bool Runtime::OpenSettings(std::string&) {
    if (m_Options.script) {
        // A script never touches the player's own save.
        m_Store = std::make_unique<engine::MemoryStore>();
        return true;
    }
    m_Store = engine::TextStore::Open(
        std::make_unique<engine::LocalStorageMedium>(kStorageItem),
        [](const std::string& message) { Logger::e(message); }, WantedSettings());
    return true;
}

bool Runtime::OpenSettingsIn(const std::string&, std::string& error) {
    error = "a page keeps its settings in the browser";
    return false;
}

EM_JS(void, tenfold_keep_drawing_buffer, (),
      { EGL.contextAttributes.preserveDrawingBuffer = true; });

bool Runtime::OpenWindow(std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The page's keys stay the browser's (reload, the address bar) except the game's own.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    m_Window =
        SDL_CreateWindow("Tenfold", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         std::max(1, static_cast<int>(cssW)), std::max(1, static_cast<int>(cssH)),
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_Window) {
        error = std::string("cannot open the canvas: ") + SDL_GetError();
        return false;
    }
    // The canvas keeps its pixels between frames, so that a frame draws only what changed: a
    // phone's screen has millions of pixels, and a drag changes a few of them.
    tenfold_keep_drawing_buffer();
    m_WindowRenderer = engine::SdlRenderer::CreateForWindow(m_Window, false, &error);
    if (!m_WindowRenderer) return false;
    m_WindowRenderer->SetPartialRedraw(true);
    UpdateScreenSize();
    SDL_SetEventFilter(DropHover, nullptr);
    SDL_AddEventWatch(
        [](void*, SDL_Event* e) {
            if (s_Runtime && EventChangesScreen(*e)) s_Runtime->m_Platform->WakeForEvent();
            return 0;
        },
        nullptr);
    return true;
}

void Runtime::PlatformParts::Resize(int cssWidth, int cssHeight, float top, float right,
                                    float bottom, float left) {
    if (!rt.m_Window) return;
    SDL_SetWindowSize(rt.m_Window, std::max(1, cssWidth), std::max(1, cssHeight));
    rt.UpdateScreenSize();
    // The insets come in CSS pixels from the top-left; the screen's area is in its own pixels
    // from the bottom-left.
    const float scale = static_cast<float>(engine::Screen::Width()) / std::max(1, cssWidth);
    const float w = static_cast<float>(engine::Screen::Width());
    const float h = static_cast<float>(engine::Screen::Height());
    engine::Screen::SetSafeArea({left * scale, bottom * scale,
                                 std::max(1.f, w - (left + right) * scale),
                                 std::max(1.f, h - (top + bottom) * scale)});
    rt.m_WindowRenderer->Invalidate();
    WakeForEvent();
}

void Runtime::PlatformParts::Visible(bool visible) {
    // Hidden is the last moment a page is sure to have: the save is made now, whole, before the
    // browser may freeze or end it.
    rt.SetFocus(visible);
    if (visible) WakeForEvent();
}

EM_JS(void, tenfold_first_frame, (), {
    if (window.tenfoldFirstFrame) window.tenfoldFirstFrame();
});

void Runtime::PlatformParts::FirstFrameShown() {
    if (shown) return;
    shown = true;
    tenfold_first_frame();
}

void Runtime::PlatformParts::WakeForEvent() {
    if (!loopStarted || scripted) return;
    if (!moving) wokeByEvent = true;
    AskFrame();
}

void Runtime::PlatformParts::AskFrame() {
    if (frameAsked) return;
    if (timer) {
        emscripten_clear_timeout(timer);
        timer = 0;
    }
    frameAsked = true;
    emscripten_request_animation_frame(
        [](double now, void*) -> EM_BOOL {
            if (s_Runtime) s_Runtime->m_Platform->BrowserFrame(now);
            return EM_FALSE;
        },
        nullptr);
}

float Runtime::PlatformParts::TakeEvents(double nowMs) {
    bool quit = false;  // a page has no window to close
    SDL_Event e;
    while (SDL_PollEvent(&e))
        rt.HandleEvent(e, quit);
    const float real = lastFrameMs > 0 ? static_cast<float>((nowMs - lastFrameMs) / 1000) : kFrame;
    lastFrameMs = nowMs;
    return real;
}

void Runtime::PlatformParts::BrowserFrame(double nowMs) {
    frameAsked = false;
    if (script) {
        rt.ScriptFrame();
        StepScript();
        if (script) AskFrame();
        return;
    }
    const float real = TakeEvents(nowMs);
    float dt;
    if (moving) {
        dt = std::min(real, 0.1f);  // a hitch never teleports what moves
    } else if (wokeByEvent) {
        // Game time catches up with a pending timed wait, but nothing leaps after a rest.
        const engine::Scene* scene = engine::SceneManager::Active();
        const double toDue = NextDue(scene) - GameTime(scene);
        dt = std::isinf(toDue) ? kFrame
                               : std::max(kFrame, std::min(real, static_cast<float>(toDue)));
    } else {
        dt = real;  // woken by the timed wait itself
    }
    wokeByEvent = false;
    if (rt.m_WindowFocused) rt.Frame(dt);
    rt.Present();
    FirstFrameShown();
    if (rt.QuitRequested()) {
        // No window to close: the game saves as at a focus loss, and the page starts afresh.
        rt.SetFocus(false);
        emscripten_run_script("window.location.reload()");
        return;
    }
    ScheduleNext();
}

void Runtime::PlatformParts::ScheduleNext() {
    moving = rt.m_WindowFocused && (rt.m_Redraw || rt.NeedsFrames());
    if (moving) {
        AskFrame();
        return;
    }
    const engine::Scene* scene = engine::SceneManager::Active();
    const double due = NextDue(scene) - GameTime(scene);
    if (!rt.m_WindowFocused || std::isinf(due)) return;
    timer = emscripten_set_timeout(
        [](void*) {
            if (!s_Runtime) return;
            s_Runtime->m_Platform->timer = 0;
            s_Runtime->m_Platform->AskFrame();
        },
        std::max(0.0, due * 1000), nullptr);
}

int Runtime::RunWindow() {
    m_Platform->scripted = false;
    m_Platform->loopStarted = true;
    m_Platform->moving = true;
    m_Platform->AskFrame();
    return 0;
}

void Runtime::ScriptFrame() {
    PlatformParts& p = *m_Platform;
    const float real = p.TakeEvents(emscripten_get_now());
    if (engine::Scene* scene = engine::SceneManager::Active()) scene->TakeFrameRequest();
    if (m_WindowFocused) Frame(std::min(real, 0.1f));
    Present();
    p.FirstFrameShown();
}

// A page's script waits through the browser's frames instead (StartPageScript): nothing on the
// web may hold the browser up.
void Runtime::RunFor(double) {}

void Runtime::PlatformParts::StepScript() {
    const double now = emscripten_get_now();
    if (scriptWait.kind == ScriptWait::Kind::RealSeconds && now < scriptUntil) return;
    scriptWait = script->Resume();
    if (scriptWait.kind == ScriptWait::Kind::RealSeconds)
        scriptUntil = now + scriptWait.seconds * 1000;
    if (scriptWait.kind != ScriptWait::Kind::Done) return;
    std::cout << "tenfold: script done (exit " << script->Status() << ")" << std::endl;
    script = nullptr;
    rt.RunWindow();
}

void StartPageScript(Runtime& runtime, ScriptRunner& runner) {
    Runtime::PlatformParts& p = runtime.Platform();
    p.script = &runner;
    p.scripted = true;
    p.loopStarted = true;
    // What comes before the first frame (a store set up for the start) runs at once.
    p.scriptWait = {ScriptWait::Kind::Frame, 0};
    p.StepScript();
    if (p.script) p.AskFrame();
}

// What the page tells the game: the canvas's new size with the phone's safe areas, and whether
// the page is shown.
extern "C" {
EMSCRIPTEN_KEEPALIVE void tenfold_page_resize(int cssWidth, int cssHeight, float top, float right,
                                              float bottom, float left) {
    if (s_Runtime) s_Runtime->Platform().Resize(cssWidth, cssHeight, top, right, bottom, left);
}

EMSCRIPTEN_KEEPALIVE void tenfold_page_visible(int visible) {
    if (s_Runtime) s_Runtime->Platform().Visible(visible != 0);
}
}
