#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Runtime.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "foundation/Consts.h"
#include "foundation/Logger.h"
#include "game/GameManager.h"

// The real game, headless, booted once for a fuzz target and brought to play.
class FuzzGame {
public:
    static FuzzGame& Get() {
        static FuzzGame game;
        return game;
    }

    Runtime& runtime() { return *m_Runtime; }
    // The controller of the scene playing now, if there is one.
    GameManager* Controller() {
        engine::Scene* scene = engine::SceneManager::Active();
        return scene ? scene->FindComponent<GameManager>() : nullptr;
    }
    GameManager& game() { return *Controller(); }
    void Frame() { m_Runtime->Frame(1.f / 60.f); }

    // A fresh install played from the start, so that an input's outcome never hangs on the
    // inputs before it and a finding reproduces on its own.
    void Restart() {
        engine::Random::Seed(1);
        m_Runtime->SetFocus(false);  // leaving saves: forget it afterwards
        m_Runtime->Store().DeleteAll();
        m_Runtime->Store().SetInt(Consts::PREFS_SHOWN_TUTORIAL, 1);
        std::string error;
        if (!m_Runtime->Restart(error)) Die("restart: " + error);
        ReachPlay();
    }

    // What the game keeps for a snapshot that never comes.
    void DropRecords() {
        Logger::TakeCapturedLines();
        m_Runtime->PlayedSounds().TakePlayedNames();
    }

    [[noreturn]] static void Die(const std::string& why) {
        std::fprintf(stderr, "fuzz: %s\n", why.c_str());
        std::abort();
    }

private:
    FuzzGame() {
        engine::Random::FixClockSeed(true, 1);
        Options o;
        o.headless = true;
        o.seed = 1;
        m_Runtime = std::make_unique<Runtime>(o);
        std::string error;
        if (!m_Runtime->Init(error)) Die(error);
        m_Runtime->Store().SetInt(Consts::PREFS_SHOWN_TUTORIAL, 1);
        if (!m_Runtime->Boot(error)) Die(error);
        ReachPlay();
    }

    void ReachPlay() {
        for (int i = 0; i < 1800; ++i) {
            if (Controller() && game().state() == GameState::Playing) {
                DropRecords();
                return;
            }
            Frame();
        }
        Die("the game did not reach Playing");
    }

    std::unique_ptr<Runtime> m_Runtime;
};
