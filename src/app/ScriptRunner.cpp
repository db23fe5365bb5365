#include "app/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/FingerDriver.h"
#include "app/Runtime.h"
#include "app/Snapshot.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "foundation/SceneNames.h"
#include "game/GameManager.h"

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int64_t kScriptFinger = 7;
// A drag moves the finger at most this far a frame.
constexpr float kDragStep = 0.5f;

bool ParseInt(const std::string& s, long long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool ParseFloat(const std::string& s, double& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size() && std::isfinite(out);
}

GameManager* Game() {
    engine::Scene* s = engine::SceneManager::Active();
    return s ? s->FindComponent<GameManager>() : nullptr;
}

bool ParseState(const std::string& s, GameState& out) {
    for (GameState st : {GameState::StartUp, GameState::Playing, GameState::Replaying,
                         GameState::Lose})
        if (s == ToString(st)) {
            out = st;
            return true;
        }
    return false;
}

engine::Vec2 WorldToScreen(double x, double y) {
    const engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->WorldToScreenPoint({static_cast<float>(x), static_cast<float>(y), 0})
               : engine::Vec2{};
}

// The text after the first `count` words and one space, verbatim (quotes and '#' included).
std::string RestAfterWords(const std::string& line, int count) {
    size_t i = 0;
    for (int w = 0; w < count; ++w) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '"') quoted = !quoted;
            ++i;
        }
    }
    std::string rest = i + 1 < line.size() ? line.substr(i + 1) : "";
    if (!rest.empty() && rest.back() == '\r') rest.pop_back();
    return rest;
}

}  // namespace

bool SplitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                word += c;
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = "a double quote is not closed";
        return false;
    }
    if (inWord) words.push_back(std::move(word));
    return true;
}

int ScriptRunner::RunFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        m_Err << path << ": cannot read the script\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    return RunText(text.str(), path);
}

int ScriptRunner::RunText(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::string error;
        if (!Execute(line, error)) {
            m_Err << name << ":" << number << ": " << error << "\n";
            m_Out.flush();
            return 2;
        }
    }
    m_Out.flush();
    return 0;
}

void ScriptRunner::Frames(int count) {
    for (int i = 0; i < count; ++i) m_Runtime.Frame(kFrame);
}

bool ScriptRunner::Tap(const std::string& name, std::string& error) {
    engine::Scene* scene = engine::SceneManager::Active();
    engine::Node* node = scene ? scene->Root().FindDeep(name) : nullptr;
    engine::Button* button = node ? node->GetComponent<engine::Button>() : nullptr;
    if (!button) {
        error = "no button named \"" + name + "\"";
        return false;
    }
    if (!engine::EventSystem::IsClickable(*button)) {
        error = "button \"" + name + "\" is not on screen or takes no touches";
        return false;
    }
    const auto* rect = node->GetComponent<engine::RectTransform>();
    const engine::Vec2 at = rect ? rect->ScreenCenter() : engine::Vec2{};
    const uint64_t before = engine::Button::ClickCount();
    engine::Input::FingerDown(kScriptFinger, at);
    Frames(1);
    engine::Input::FingerUp(kScriptFinger, at);
    Frames(1);
    if (engine::Button::ClickCount() == before) {
        error = "the tap on \"" + name + "\" did not press it (something covers it)";
        return false;
    }
    return true;
}

bool ScriptRunner::Drag(int slot, int x, int y, std::string& error) {
    GameManager* gm = Game();
    if (!gm) return error = "no game is running", false;
    const std::string_view tag = Tags::SELECTION_AREAS[slot];
    const engine::BoxCollider2D* area = engine::BoxCollider2D::FindByTag(tag);
    if (!area) return error = "\"" + std::string(tag) + "\" is not on screen", false;
    Block* block = gm->spawner().GetBlock(slot);
    if (!block) return error = "tray slot " + std::to_string(slot) + " is empty", false;
    const GridElement* cell = gm->board().GetElement(x, y);
    if (!cell) return error = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is off the board", false;
    const engine::Vec3 goal = cell->WorldPosition();

    FingerDriver finger(kScriptFinger, gm->spawner(), slot, goal, kDragStep);
    finger.Press(area->WorldCenter());
    Frames(1);
    for (int i = 0;; ++i) {
        if (i > 600) return error = "the piece did not reach the cell", false;
        const FingerDriver::Progress progress = finger.Next();
        if (progress == FingerDriver::Progress::Lost)
            return error = "the piece left its slot while dragged", false;
        Frames(1);
        if (progress == FingerDriver::Progress::Arrived) break;
    }
    finger.Release();
    Frames(1);
    for (int i = 0; i < 600; ++i) {
        if (gm->state() != GameState::Playing) break;
        const bool backHome = gm->spawner().GetBlock(slot) != block || !block->shouldMove();
        if (!gm->placingBlock() && backHome) break;
        Frames(1);
    }
    return true;
}

bool ScriptRunner::PressTag(const std::string& tag, bool release, std::string& error) {
    const engine::BoxCollider2D* c = engine::BoxCollider2D::FindByTag(tag);
    if (!c) return error = "no collider tagged \"" + tag + "\" is on screen", false;
    const engine::Vec2 at = c->WorldCenter();
    engine::Input::FingerDown(kScriptFinger, WorldToScreen(at.x, at.y));
    Frames(1);
    if (!release) return true;
    engine::Input::FingerUp(kScriptFinger, WorldToScreen(at.x, at.y));
    Frames(1);
    return true;
}

bool ScriptRunner::Execute(const std::string& line, std::string& error) {
    std::vector<std::string> w;
    if (!SplitScriptLine(line, w, error)) return false;
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    auto args = [&](size_t n) {
        if (w.size() == n + 1) return true;
        error = cmd + " takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s");
        return false;
    };
    engine::Store& store = m_Runtime.Store();
    long long n = 0;
    double f = 0;

    if (cmd == "seed") {
        if (!args(1)) return false;
        if (!ParseInt(w[1], n) || n < 0) return error = "seed takes a whole number", false;
        engine::Random::Seed(static_cast<uint64_t>(n));
    } else if (cmd == "prefs-set") {
        if (w.size() < 3) return error = "prefs-set takes KEY int|float|string VALUE", false;
        const std::string& key = w[1];
        const std::string& kind = w[2];
        if (kind == "string") {
            store.SetString(key, RestAfterWords(line, 3));
        } else if (!args(3)) {
            return false;
        } else if (kind == "int") {
            if (!ParseInt(w[3], n) || n < INT32_MIN || n > INT32_MAX)
                return error = "not a 32-bit integer: " + w[3], false;
            store.SetInt(key, static_cast<int32_t>(n));
        } else if (kind == "float") {
            if (!ParseFloat(w[3], f)) return error = "not a number: " + w[3], false;
            store.SetFloat(key, static_cast<float>(f));
        } else {
            return error = "prefs-set kind must be int, float or string", false;
        }
    } else if (cmd == "prefs-delete") {
        if (!args(1)) return false;
        store.DeleteKey(w[1]);
    } else if (cmd == "prefs-clear") {
        if (!args(0)) return false;
        store.DeleteAll();
    } else if (cmd == "frames") {
        if (!args(1)) return false;
        if (!ParseInt(w[1], n) || n < 0) return error = "frames takes a whole number", false;
        Frames(static_cast<int>(n));
    } else if (cmd == "seconds") {
        if (!args(1)) return false;
        if (!ParseFloat(w[1], f) || f < 0) return error = "seconds takes a number", false;
        Frames(static_cast<int>(std::ceil(f * 60 - 1e-6)));
    } else if (cmd == "until-state") {
        if (w.size() != 2 && w.size() != 3) return error = "until-state takes STATE [MAXSECONDS]", false;
        GameState want;
        if (!ParseState(w[1], want)) return error = "unknown state \"" + w[1] + "\"", false;
        double limit = 30;
        if (w.size() == 3 && (!ParseFloat(w[2], limit) || limit < 0))
            return error = "until-state takes a number of seconds", false;
        const int maxFrames = static_cast<int>(std::ceil(limit * 60 - 1e-6));
        for (int i = 0;; ++i) {
            GameManager* gm = Game();
            if (gm && gm->state() == want) break;
            if (i >= maxFrames)
                return error = "state " + w[1] + " not reached in " + w[w.size() == 3 ? 2 : 1] +
                               (w.size() == 3 ? " s" : " (30 s)"),
                       false;
            Frames(1);
        }
    } else if (cmd == "focus") {
        if (!args(1)) return false;
        if (w[1] != "lost" && w[1] != "gained") return error = "focus takes lost or gained", false;
        m_Runtime.SetFocus(w[1] == "gained");
    } else if (cmd == "restart") {
        if (!args(0)) return false;
        if (!m_Runtime.Restart(error)) return false;
    } else if (cmd == "click") {
        if (!args(1)) return false;
        return Tap(w[1], error);
    } else if (cmd == "touch-down" || cmd == "touch-move") {
        if (!args(2)) return false;
        double x, y;
        if (!ParseFloat(w[1], x) || !ParseFloat(w[2], y)) return error = cmd + " takes X Y", false;
        const engine::Vec2 at = WorldToScreen(x, y);
        if (cmd == "touch-down")
            engine::Input::FingerDown(kScriptFinger, at);
        else
            engine::Input::FingerMove(kScriptFinger, at);
        Frames(1);
    } else if (cmd == "touch-up") {
        if (!args(0)) return false;
        engine::Input::FingerUp(kScriptFinger, engine::Input::TouchCount() > 0
                                                   ? engine::Input::GetTouch(0).position
                                                   : engine::Vec2{});
        Frames(1);
    } else if (cmd == "touch-cancel") {
        if (!args(0)) return false;
        engine::Input::FingerCancel(kScriptFinger);
        Frames(1);
    } else if (cmd == "drag") {
        if (!args(3)) return false;
        long long slot, x, y;
        if (!ParseInt(w[1], slot) || !ParseInt(w[2], x) || !ParseInt(w[3], y) || slot < 0 ||
            slot > 2)
            return error = "drag takes SLOT (0 to 2) X Y", false;
        return Drag(static_cast<int>(slot), static_cast<int>(x), static_cast<int>(y), error);
    } else if (cmd == "press-tag" || cmd == "touch-down-tag") {
        if (!args(1)) return false;
        return PressTag(w[1], cmd == "press-tag", error);
    } else if (cmd == "state") {
        if (!args(0)) return false;
        m_Out << MakeSnapshot() << "\n";
    } else if (cmd == "shot") {
        if (!args(1)) return false;
        if (!m_Runtime.Shot(w[1], error)) return false;
    } else {
        error = "unknown command \"" + cmd + "\"";
        return false;
    }
    return true;
}
