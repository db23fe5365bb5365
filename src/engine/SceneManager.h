#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Scene.h"

namespace engine {

// Scenes are built by code registered under their names. A load asked for during a frame
// happens when the frame ends, replacing the current scene. The scene that replaces another takes
// over its input and its clock: the player's fingers and the game's time run on through a change
// of scene.
class SceneManager {
public:
    using Builder = std::function<bool(Scene&, std::string* error)>;

    static void Register(const std::string& name, Builder builder);
    static void LoadScene(const std::string& name);
    // Carries out a pending load; false with the builder's error when it fails. A scene loaded
    // where none is starts with no touch and its clock at `clock`.
    static bool ProcessPendingLoad(std::string* error, const Time& clock = {});
    static bool HasPendingLoad() { return !s_Pending.empty(); }
    static Scene* Active() { return s_Scene.get(); }
    static void UnloadAll();

private:
    static inline std::map<std::string, Builder> s_Builders;
    static inline std::unique_ptr<Scene> s_Scene;
    static inline std::string s_Pending;
};

}  // namespace engine
