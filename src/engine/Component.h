#pragma once

#include <memory>

namespace engine {

class Node;
class Scene;

// Something attached to a node. The node owns it; its life ends with the node.
class Component {
public:
    virtual ~Component() = default;
    Node& GetNode() const { return *m_Node; }
    Node* NodePtr() const { return m_Node; }
    std::weak_ptr<void> GetLife() const {
        return std::shared_ptr<void>(m_Life, const_cast<Component*>(this));
    }

    // Called once the component is attached to its node.
    virtual void OnAttach() {}
    // Called when the node's active state in the hierarchy changes.
    virtual void OnActiveChanged(bool) {}
    // Called before the node tears down its components.
    virtual void OnDetach() {}
    // Called when the node joins a scene or leaves it (attached to a node in a scene, detached,
    // or moved under another scene's tree): the place to register with the scene's services.
    virtual void OnJoinScene(Scene&) {}
    virtual void OnLeaveScene(Scene&) {}

private:
    friend class Node;
    Node* m_Node = nullptr;
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};

// A component with the lifecycle calls of the frame loop, called in creation order.
class Behaviour : public Component {
public:
    ~Behaviour() override;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnDestroy() {}

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Updated while the scene is paused: the panel that paused it, the UI's event system.
    bool runsWhilePaused = false;
    // Asked in every pass of the frame: kept here, not looked up on the node.
    bool IsActiveAndEnabled() const { return m_Enabled && m_NodeActive; }

    void OnAttach() override;
    void OnActiveChanged(bool active) override;
    void OnDetach() override;
    void OnJoinScene(Scene& scene) override;
    void OnLeaveScene(Scene& scene) override;

private:
    friend class Scene;
    friend class Node;
    bool m_Enabled = true;
    bool m_NodeActive = false;  // the node's active-in-hierarchy, told by every change
    // Whether the class has an Update or LateUpdate of its own; set by Node::AddComponent.
    bool m_HasUpdate = true;
    bool m_HasLateUpdate = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_EnableCalled = false;
    bool m_Pending = false;  // attached while the scene builds: lifecycle calls wait
};

}  // namespace engine
