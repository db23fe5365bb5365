#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Runtime.h"
#include "app/ScriptRunner.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Store.h"
#include "foundation/Consts.h"
#include "game/GameManager.h"

class AdsController;
class SoundManager;

// The real game, headless, at fixed 1/60 s frames, played by someone who has done the tutorial
// unless told otherwise; its settings in memory, or in a data folder when given one.
struct GameFixture {
    explicit GameFixture(int width = 450, int height = 800, uint64_t seed = 1,
                         bool tutorialDone = true, std::optional<std::string> data = std::nullopt) {
        Options o;
        o.headless = true;
        o.width = width;
        o.height = height;
        o.seed = seed;
        o.dataDir = std::move(data);
        runtime = std::make_unique<Runtime>(o);
        std::string error;
        EXPECT_TRUE(runtime->Init(error)) << error;
        if (tutorialDone) runtime->Store().SetInt(Consts::PREFS_SHOWN_TUTORIAL, 1);
        EXPECT_TRUE(runtime->Boot(error)) << error;
    }

    // The controller of the scene playing now: a restart builds a new one.
    GameManager& game() { return *engine::SceneManager::Active()->FindComponent<GameManager>(); }
    SoundManager& sound() { return *game().m_Sound; }
    AdsController& ads() { return *game().m_Ads; }
    void Frame() { runtime->Frame(1.f / 60.f); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    bool RunUntil(GameState state, int maxFrames = 1800) {
        for (int i = 0; i < maxFrames; ++i) {
            if (game().state() == state) return true;
            Frame();
        }
        return game().state() == state;
    }
    // Runs script text; returns its exit status and keeps what it printed.
    int Script(const std::string& text) {
        out.str("");
        err.str("");
        ScriptRunner runner(*runtime, out, err);
        return runner.RunText(text, "test.tfs");
    }
    nlohmann::json LastState() {
        std::string line, last;
        std::istringstream in(out.str());
        while (std::getline(in, line))
            if (!line.empty()) last = line;
        return nlohmann::json::parse(last);
    }

    std::unique_ptr<Runtime> runtime;
    std::ostringstream out, err;
};
