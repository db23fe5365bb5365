/*
 * Swaps the single live scene in two steps: LoadScene records a name, a later request overwriting
 * an earlier one, and ProcessPendingLoad looks up its builder, carries input and clock across and
 * builds.
 */
#include "engine/SceneManager.h"

namespace engine {

void SceneManager::Register(const std::string& name, Builder builder) {
    s_Builders[name] = std::move(builder);
}

void SceneManager::LoadScene(const std::string& name) {
    s_Pending = name;
}

bool SceneManager::ProcessPendingLoad(std::string* error, const Time& clock) {
    // A builder may call LoadScene itself; the pending name was cleared before it ran, so the loop
    // then loads that scene too.
    while (!s_Pending.empty()) {
        const std::string name = std::move(s_Pending);
        s_Pending.clear();
        auto it = s_Builders.find(name);
        // An unknown name returns before the current scene is touched, so that one stays active.
        if (it == s_Builders.end()) {
            if (error) *error = "no scene named \"" + name + "\"";
            return false;
        }
        Input input;
        Time time = clock;
        if (s_Scene) {
            input = std::move(s_Scene->Input());
            time = s_Scene->Clock();
        }
        s_Scene.reset();  // the old scene goes first: one scene at a time
        s_Scene = std::make_unique<Scene>(name);
        s_Scene->Input() = std::move(input);
        s_Scene->Clock() = time;
        bool ok;
        {
            Scene::BuildScope build(*s_Scene);
            ok = it->second(*s_Scene, error);
        }
        if (!ok) {
            s_Scene.reset();
            return false;
        }
    }
    return true;
}

void SceneManager::UnloadAll() {
    s_Pending.clear();
    s_Scene.reset();
}

}  // namespace engine
