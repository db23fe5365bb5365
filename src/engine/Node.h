#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Math.h"

namespace engine {

// A tween or a callback holds a weak reference to its target, so it never acts on a dead object.
using Life = std::weak_ptr<void>;

class Component;
class Scene;

// A scene object: a named, tagged node in a parent-child tree with a local placement.
// Rotation is about the screen axis, in degrees, counter-clockwise positive.
class Node {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }

    bool ActiveSelf() const { return m_Active; }
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    Vec3 localPosition;
    float localRotation = 0;
    Vec3 localScale = Vec3::One();

    Node* Parent() const { return m_Parent; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return m_Children; }
    int ChildCount() const { return static_cast<int>(m_Children.size()); }
    Node* Child(int index) const { return m_Children[static_cast<size_t>(index)].get(); }
    Node& AddChild(std::string name);
    // Moves this node (and its ownership) under another parent, keeping its local placement,
    // or its world position when asked.
    void SetParent(Node* parent, bool worldPositionStays = false);
    Node* Find(std::string_view childName) const;  // a direct child
    Node* FindDeep(std::string_view name);         // this node or any descendant
    int SiblingIndex() const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    // World placement.
    Vec3 Position() const;
    void SetPosition(Vec3 world);
    float Rotation() const;
    Vec3 LossyScale() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // Aliased to this node, so that a tween manager's Kill(node) finds the tweens bound to it.
    Life GetLife() const { return std::shared_ptr<void>(m_Life, const_cast<Node*>(this)); }
    Scene* GetScene() const { return m_Scene; }

private:
    friend class Scene;
    void AttachComponent(std::unique_ptr<Component> component);
    void RefreshActiveInHierarchy();
    void PropagateActive(bool wasActive);
    void SetSceneRecursive(Scene* scene);

    std::string m_Name;
    std::string m_Tag = "Untagged";
    bool m_Active = true;
    bool m_ActiveInHierarchy = true;  // kept by SetActive and SetParent for every descendant
    Node* m_Parent = nullptr;
    Scene* m_Scene = nullptr;
    std::vector<std::unique_ptr<Node>> m_Children;
    std::vector<std::unique_ptr<Component>> m_Components;
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};

}  // namespace engine

#include "engine/Component.h"

namespace engine {

template <class T, class... Args>
T& Node::AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        // Naming the member finds the nearest class that defines it: Behaviour's own is empty.
        ref.Behaviour::m_HasUpdate = !std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
        ref.Behaviour::m_HasLateUpdate =
            !std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>;
    }
    AttachComponent(std::move(component));
    return ref;
}

template <class T>
T* Node::GetComponent() const {
    for (const auto& c : m_Components)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* Node::GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : m_Children)
        if (auto* t = child->GetComponentInChildren<T>()) return t;
    return nullptr;
}

}  // namespace engine
