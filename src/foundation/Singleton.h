#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "foundation/BaseBehaviour.h"

// One registered instance per class, found in the scene or made on first use.
template <class T>
class Singleton : public BaseBehaviour {
public:
    static T& Instance() {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!s_Instance) {
            engine::Scene* scene = engine::Scene::Current();
            if (T* found = scene ? scene->FindComponent<T>() : nullptr) {
                s_Instance = found;
            } else if (scene) {
                engine::Node& node = scene->Root().AddChild(ClassName() + " (Singleton)");
                // Registered before its own creation step runs, which then finds itself.
                T& created = node.AddComponent<T>();
                s_Instance = &created;
            }
        }
        return *s_Instance;
    }
    static bool s_InstanceExists() { return s_Instance != nullptr; }

    void Awake() override {
        if (s_Instance && s_Instance != this) {
            GetNode().GetScene()->Destroy(NodePtr());
            m_Duplicate = true;
            return;
        }
        s_Instance = static_cast<T*>(this);
    }

    void OnDestroy() override {
        BaseBehaviour::OnDestroy();
        if (s_Instance == this) s_Instance = nullptr;
    }

protected:
    // True for a second instance that is destroying itself; its creation step stops there.
    bool IsDuplicate() const { return m_Duplicate; }

private:
    static std::string ClassName() {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string result = status == 0 && name ? name : typeid(T).name();
        std::free(name);
        return result;
    }
    bool m_Duplicate = false;
    static inline std::recursive_mutex m_Lock;
    static inline T* s_Instance = nullptr;
};

// A singleton that also survives scene changes. The game has one scene, so surviving only
// matters for a load of the same scene, which builds a fresh one anyway.
template <class T>
class PersistentSingleton : public Singleton<T> {
public:
    void Awake() override {
        Singleton<T>::Awake();
        if (!this->IsDuplicate()) m_Persistent = true;
    }
    bool IsPersistent() const { return m_Persistent; }

private:
    bool m_Persistent = false;
};
