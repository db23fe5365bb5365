/*
 * Hands out nodes built by named factories and takes them back for reuse, so a factory runs only
 * when its free list is empty. Spawn moves a node from either source into m_Spawned, and Despawn
 * reverses that. The scene's current-pool pointer is set and cleared as the pool joins and leaves.
 */
#include "engine/Pool.h"

#include <algorithm>

#include "engine/Scene.h"

namespace engine {

void Pool::OnAttach() {
    if (Scene* s = GetNode().GetScene()) OnJoinScene(*s);
}

void Pool::OnDetach() {
    if (Scene* s = GetNode().GetScene()) OnLeaveScene(*s);
}

void Pool::OnJoinScene(Scene& scene) {
    scene.m_Pool = this;
}

void Pool::OnLeaveScene(Scene& scene) {
    // A pool that joined later may hold the slot by now, and it must keep it.
    if (scene.m_Pool == this) scene.m_Pool = nullptr;
}

Pool* Pool::Of(const Node& node) {
    const Scene* scene = node.GetScene();
    return scene ? scene->CurrentPool() : nullptr;
}

void Pool::Register(const std::string& name, Factory factory) {
    m_Templates[name].factory = std::move(factory);
}

Node* Pool::Spawn(const std::string& name, Vec3 worldPosition, Node* parent) {
    auto it = m_Templates.find(name);
    if (it == m_Templates.end()) return nullptr;
    Entry& entry = it->second;
    Node* node = nullptr;
    if (!entry.free.empty()) {
        node = entry.free.back();
        entry.free.pop_back();
    } else {
        Scene* scene = GetNode().GetScene();
        if (scene) scene->BeginBuild();
        node = &entry.factory(GetNode());
        // Switched off before the build ends, so the flush in EndBuild runs no Awake while the
        // node still lacks its final parent and position.
        node->SetActive(false);
        if (scene) scene->EndBuild();
        ++m_Created;
    }
    node->SetParent(parent ? parent : NodePtr());
    node->SetPosition(worldPosition);
    // Spawned as new, whatever turn its last use left on it.
    node->localRotation = 0;
    m_Spawned[node] = name;
    node->SetActive(true);
    return node;
}

void Pool::Despawn(Node* node) {
    auto it = m_Spawned.find(node);
    if (it == m_Spawned.end()) return;
    // Resolved before the erase below destroys the name it is looked up by.
    Entry& entry = m_Templates[it->second];
    m_Spawned.erase(it);
    node->SetActive(false);
    node->SetParent(NodePtr());
    entry.free.push_back(node);
}

int Pool::FreeCount(const std::string& name) const {
    auto it = m_Templates.find(name);
    return it == m_Templates.end() ? 0 : static_cast<int>(it->second.free.size());
}

}  // namespace engine
