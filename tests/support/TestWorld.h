#pragma once

#include <memory>

#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"

// A fresh scene with game time at zero, stepped in fixed 1/60 s frames as headless runs are.
struct TestWorld {
    TestWorld() {
        engine::Time::Reset();
        engine::Input::Reset();
        scene = std::make_unique<engine::Scene>("Test");
    }
    ~TestWorld() { scene.reset(); }

    void Frame() {
        engine::Input::BeginFrame();
        engine::Time::BeginFrame(1.f / 60.f, scene->Paused());
        scene->RunFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    engine::Node& Root() { return scene->Root(); }

    std::unique_ptr<engine::Scene> scene;
};
