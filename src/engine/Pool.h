#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"

namespace engine {

// Templates are factories registered by name; spawned nodes are reused once given back.
// Free nodes wait, inactive, under the pool's own node.
class Pool : public Component {
public:
    using Factory = std::function<Node&(Node& parent)>;

    // The last pool to join a scene is the one its objects spawn from.
    void OnAttach() override;
    void OnDetach() override;
    void OnJoinScene(Scene& scene) override;
    void OnLeaveScene(Scene& scene) override;
    void Register(const std::string& name, Factory factory);
    bool HasTemplate(const std::string& name) const { return m_Templates.count(name) > 0; }
    // Null only when no template has that name.
    Node* Spawn(const std::string& name, Vec3 worldPosition, Node* parent = nullptr);
    // Giving back what is already back, or was never spawned here, is ignored.
    void Despawn(Node* node);
    int CreatedCount() const { return m_Created; }
    int FreeCount(const std::string& name) const;

    // The pool of the scene a node is in, or null.
    static Pool* Of(const Node& node);

private:
    struct Entry {
        Factory factory;
        std::vector<Node*> free;
    };
    std::unordered_map<std::string, Entry> m_Templates;
    std::unordered_map<const Node*, std::string> m_Spawned;  // node -> template, while out
    int m_Created = 0;
};

}  // namespace engine
