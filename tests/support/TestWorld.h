#pragma once

#include <memory>

#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"

// A fresh scene with game time at zero, stepped in fixed 1/60 s frames as headless runs are.
struct TestWorld {
    TestWorld() { scene = std::make_unique<engine::Scene>("Test"); }
    ~TestWorld() { scene.reset(); }

    void Frame() {
        scene->Input().BeginFrame();
        scene->Clock().BeginFrame(1.f / 60.f, scene->Paused());
        scene->RunFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    engine::Node& Root() { return scene->Root(); }
    // What the platform would feed the scene, and its game time.
    engine::Input& Input() { return scene->Input(); }
    const engine::Time& Clock() const { return scene->Clock(); }

    std::unique_ptr<engine::Scene> scene;
};
