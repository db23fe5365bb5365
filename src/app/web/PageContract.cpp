/*
 * Answers the web page's questions about the running game as JSON text and passes a start-up
 * failure to the page. The exported functions read the active scene afresh on each call, and the
 * answers share one string, so a caller has to copy one before asking for the next. Slots and
 * cells are given as world points, which the page turns into canvas pixels with a second call to
 * tenfold_to_canvas; buttons come in canvas pixels already. When the thing asked for can't be
 * found, the answer is the JSON text null, not a null pointer.
 */
#include "app/web/PageContract.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/Runtime.h"
#include "app/Snapshot.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "board/GridElement.h"
#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "foundation/SceneNames.h"
#include "game/GameManager.h"

namespace {
Runtime* s_Runtime = nullptr;
std::string s_Answer;

GameManager* Game() {
    engine::Scene* s = engine::SceneManager::Active();
    return s ? s->FindComponent<GameManager>() : nullptr;
}

const char* Point(engine::Vec2 p) {
    s_Answer = nlohmann::json{{"x", p.x}, {"y", p.y}}.dump();
    return s_Answer.c_str();
}

const char* Nothing() {
    s_Answer = "null";
    return s_Answer.c_str();
}
}  // namespace

// The pointer leads into the program's memory, so the text is made a JavaScript string first. A
// page without the hook hears nothing.
EM_JS(void, ReportFailure, (const char* error), {
    if (window.tenfoldFailed) window.tenfoldFailed(UTF8ToString(error));
});

void SetPageRuntime(Runtime* runtime) {
    s_Runtime = runtime;
}

void PageFailed(const std::string& error) {
    ReportFailure(error.c_str());
}

// Each answers JSON text, valid until the next call.
extern "C" {
EMSCRIPTEN_KEEPALIVE const char* tenfold_state() {
    // Before a runtime is set, the snapshot gets a default clock and no list of sounds.
    const std::string snapshot = MakeSnapshot(s_Runtime ? s_Runtime->Clock() : engine::Time{},
                                              s_Runtime ? &s_Runtime->PlayedSounds() : nullptr);
    // Parsed without exceptions, so malformed text comes back as a discarded value; the ordered
    // type keeps the snapshot's key order.
    nlohmann::ordered_json state = nlohmann::ordered_json::parse(snapshot, nullptr, false);
    if (state.is_discarded()) return Nothing();
    state["presented"] = s_Runtime ? s_Runtime->FramesPresented() : 0;
    s_Answer = state.dump();
    return s_Answer.c_str();
}

// World point to the canvas's own pixels from its top-left; the page scales them to CSS pixels.
EMSCRIPTEN_KEEPALIVE const char* tenfold_to_canvas(float x, float y) {
    const engine::Camera* cam = engine::Camera::MainOf(engine::SceneManager::Active());
    if (!cam) return Nothing();
    const engine::Vec2 p = cam->WorldToScreenPoint({x, y, 0});
    // Screen points count up from the bottom, canvas points down from the top: on a screen 800
    // high, y 200 becomes 600.
    return Point({p.x, static_cast<float>(engine::Screen::Height()) - p.y});
}

EMSCRIPTEN_KEEPALIVE const char* tenfold_slot_point(int slot) {
    // Keeps the index within the three selection areas before the tag is looked up.
    if (slot < 0 || slot > 2) return Nothing();
    const engine::BoxCollider2D* area = engine::BoxCollider2D::FindByTag(
        engine::SceneManager::Active(), Tags::SELECTION_AREAS[slot]);
    return area ? Point(area->WorldCenter()) : Nothing();
}

// A UI button's middle, in the canvas's pixels from its top-left, while it is on screen and
// takes touches.
EMSCRIPTEN_KEEPALIVE const char* tenfold_button_point(const char* name) {
    engine::Scene* scene = engine::SceneManager::Active();
    engine::Node* node = scene ? scene->Root().FindDeep(name) : nullptr;
    const engine::Button* button = node ? node->GetComponent<engine::Button>() : nullptr;
    const auto* rect = node ? node->GetComponent<engine::RectTransform>() : nullptr;
    // A button that can't be clicked now gives no point, so the page never aims at one that would
    // ignore the touch.
    if (!button || !rect || !engine::EventSystem::IsClickable(*button)) return Nothing();
    const engine::Vec2 p = rect->ScreenCenter();
    return Point({p.x, static_cast<float>(engine::Screen::Height()) - p.y});
}

EMSCRIPTEN_KEEPALIVE const char* tenfold_cell_point(int x, int y) {
    GameManager* gm = Game();
    const GridElement* cell = gm ? gm->board().GetElement(x, y) : nullptr;
    if (!cell) return Nothing();
    const engine::Vec3 at = cell->WorldPosition();
    return Point({at.x, at.y});
}
}
