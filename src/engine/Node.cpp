/*
 * Keeps the node tree: ownership, placement, activity and scene membership, along with the
 * callbacks that tell components about changes. World placement is not stored but worked out by
 * walking the parent chain at each call, while the active flag and the scene pointer are cached in
 * each node and pushed down the subtree when they change. Activity changes go in two passes, flags
 * first and callbacks second. Behaviour turns those callbacks into Awake, OnEnable, OnDisable and
 * OnDestroy, using its own flags to keep them paired.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Scene.h"

namespace engine {

namespace {

Vec3 Apply(const Node& n, Vec3 p) {
    // scale, then rotate (counter-clockwise), then translate
    const float sx = p.x * n.localScale.x, sy = p.y * n.localScale.y;
    float c, s;
    CosSinDegrees(n.localRotation, c, s);
    return {n.localPosition.x + sx * c - sy * s, n.localPosition.y + sx * s + sy * c,
            n.localPosition.z + p.z * n.localScale.z};
}

// Reverses Apply step by step: take off the translation, turn back, then divide by the scale. With
// position (10, 0), rotation 90 and scale 2, Apply takes (1, 0) to (10, 2) and this brings it
// back. An axis scaled to zero cannot be recovered and gives 0 instead of infinity.
Vec3 Unapply(const Node& n, Vec3 p) {
    const float dx = p.x - n.localPosition.x, dy = p.y - n.localPosition.y;
    float c, s;
    CosSinDegrees(-n.localRotation, c, s);
    const float rx = dx * c - dy * s, ry = dx * s + dy * c;
    // Most nodes are not scaled, and a division by one is exact: skip it.
    auto div = [](float a, float b) { return b == 1 ? a : b == 0 ? 0.f : a / b; };
    return {div(rx, n.localScale.x), div(ry, n.localScale.y),
            div(p.z - n.localPosition.z, n.localScale.z)};
}
}  // namespace

Node::Node(std::string name) : m_Name(std::move(name)) {}

Node::~Node() {
    // Children first, then own components in reverse order of attachment.
    while (!m_Children.empty())
        m_Children.pop_back();
    // OnDetach runs here and not in the component's destructor, where virtual calls no longer
    // reach the derived class. All of this node's components are still alive during this loop, but
    // its children are gone.
    for (auto it = m_Components.rbegin(); it != m_Components.rend(); ++it)
        (*it)->OnDetach();
    while (!m_Components.empty())
        m_Components.pop_back();
    m_Life.reset();
}

// The old hierarchy flag is read before the refresh so that PropagateActive can tell whether
// anything really changed: under an inactive parent only m_Active changes and no callback runs.
void Node::SetActive(bool active) {
    if (m_Active == active) return;
    const bool was = m_ActiveInHierarchy;
    m_Active = active;
    RefreshActiveInHierarchy();
    PropagateActive(was);
}

void Node::RefreshActiveInHierarchy() {
    const bool now = m_Active && (!m_Parent || m_Parent->m_ActiveInHierarchy);
    // The descendants' flags hang on this one alone: unchanged, they are right already.
    if (now == m_ActiveInHierarchy) return;
    m_ActiveInHierarchy = now;
    for (auto& child : m_Children)
        child->RefreshActiveInHierarchy();
}

void Node::PropagateActive(bool wasActive) {
    // The whole subtree's flags are already right, so a callback sees every node as it stands.
    const bool now = m_ActiveInHierarchy;
    if (now == wasActive) return;
    // By index: a callback may add components or children. A callback that turns this node back
    // has told the rest itself.
    for (size_t i = 0; i < m_Components.size() && m_ActiveInHierarchy == now; ++i)
        m_Components[i]->OnActiveChanged(now);
    // A child switched off itself was inactive before and still is, so its subtree has nothing to
    // hear.
    for (size_t i = 0; i < m_Children.size() && m_ActiveInHierarchy == now; ++i)
        if (m_Children[i]->m_Active) m_Children[i]->PropagateActive(wasActive);
}

// The child takes over the scene and activity here, so no recursive update is needed. The returned
// reference survives later additions, since the vector holds pointers and not the nodes
// themselves.
Node& Node::AddChild(std::string name) {
    auto child = std::make_unique<Node>(std::move(name));
    child->m_Parent = this;
    child->m_Scene = m_Scene;
    child->m_ActiveInHierarchy = m_ActiveInHierarchy;
    Node& ref = *child;
    m_Children.push_back(std::move(child));
    return ref;
}

// Components leave while m_Scene is still the old scene and join once it is the new one, so
// GetScene() agrees with the scene passed to the hook.
void Node::SetSceneRecursive(Scene* scene) {
    if (m_Scene == scene) return;  // a subtree always shares its root's scene
    Scene* old = m_Scene;
    if (old)
        for (auto& c : m_Components)
            c->OnLeaveScene(*old);
    m_Scene = scene;
    if (scene)
        for (auto& c : m_Components)
            c->OnJoinScene(*scene);
    for (auto& child : m_Children)
        child->SetSceneRecursive(scene);
}

// Does nothing for a node without a parent, since there is no owning list here to take it from.
// Only the position can be kept in the world: local rotation and scale stay as they are, so the
// world ones may change.
void Node::SetParent(Node* parent, bool worldPositionStays) {
    if (!m_Parent || parent == m_Parent || !parent) return;
    for (Node* p = parent; p; p = p->m_Parent)
        if (p == this) return;  // never under its own subtree
    const Vec3 world = Position();
    const bool was = m_ActiveInHierarchy;
    auto& siblings = m_Parent->m_Children;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& c) { return c.get() == this; });
    // Ownership is taken out before the erase, which would otherwise destroy this node.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    m_Parent = parent;
    parent->m_Children.push_back(std::move(self));
    // Moved under another scene's tree: its components go over to that scene's services.
    SetSceneRecursive(parent->m_Scene);
    if (worldPositionStays) SetPosition(world);
    RefreshActiveInHierarchy();
    PropagateActive(was);
}

Node* Node::Find(std::string_view childName) const {
    for (const auto& c : m_Children)
        if (c->m_Name == childName) return c.get();
    return nullptr;
}

// Depth first, so a match deep under the first child wins over the second child itself.
Node* Node::FindDeep(std::string_view name) {
    if (m_Name == name) return this;
    for (auto& c : m_Children)
        if (Node* found = c->FindDeep(name)) return found;
    return nullptr;
}

int Node::SiblingIndex() const {
    if (!m_Parent) return 0;
    const auto& s = m_Parent->m_Children;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) return static_cast<int>(i);
    return 0;
}

// The owner is set and the component stored before OnAttach, so the hook can already use GetNode()
// and find itself there.
void Node::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->m_Node = this;
    m_Components.push_back(std::move(component));
    c->OnAttach();
}

Vec3 Node::TransformPoint(Vec3 local) const {
    Vec3 p = local;
    for (const Node* n = this; n; n = n->m_Parent)
        p = Apply(*n, p);
    return p;
}

// localPosition is in the parent's space, so the walk starts at the parent; this node's own
// rotation and scale do not move it.
Vec3 Node::Position() const {
    return m_Parent ? m_Parent->TransformPoint(localPosition) : localPosition;
}

void Node::SetPosition(Vec3 world) {
    localPosition = m_Parent ? m_Parent->InverseTransformPoint(world) : world;
}

Vec3 Node::InverseTransformPoint(Vec3 world) const {
    // Undo the chain from the root down to this node.
    const Node* chain[64];
    int depth = 0;
    for (const Node* n = this; n && depth < 64; n = n->m_Parent)
        chain[depth++] = n;
    Vec3 p = world;
    for (int i = depth - 1; i >= 0; --i)
        p = Unapply(*chain[i], p);
    return p;
}

// A plain sum, not wrapped: 270 under 180 gives 450.
float Node::Rotation() const {
    float r = 0;
    for (const Node* n = this; n; n = n->m_Parent)
        r += n->localRotation;
    return r;
}

// Multiplies axis by axis and ignores rotation, so the skew of a turned child under an unevenly
// scaled parent is not expressed.
Vec3 Node::LossyScale() const {
    Vec3 s = Vec3::One();
    for (const Node* n = this; n; n = n->m_Parent)
        s = {s.x * n->localScale.x, s.y * n->localScale.y, s.z * n->localScale.z};
    return s;
}

// Behaviour lifecycle.

Behaviour::~Behaviour() = default;

void Behaviour::OnAttach() {
    m_NodeActive = GetNode().ActiveInHierarchy();
    if (Scene* s = GetNode().GetScene()) OnJoinScene(*s);
}

void Behaviour::OnJoinScene(Scene& scene) {
    scene.Register(this);
}

void Behaviour::OnLeaveScene(Scene& scene) {
    scene.Unregister(this);
}

// While m_Pending is set only the node's state is recorded. Otherwise Awake runs once, at the
// first activation, and before OnEnable. Each flag is set ahead of its callback, so a nested
// SetEnabled sees the current state and does not repeat the call.
void Behaviour::OnActiveChanged(bool active) {
    m_NodeActive = active;
    if (m_Pending) return;
    if (active && !m_Awoken) {
        m_Awoken = true;
        Awake();
    }
    // Worked out after Awake, so a behaviour that disables itself there gets no OnEnable.
    const bool shouldBeEnabled = active && m_Enabled;
    if (shouldBeEnabled && !m_EnableCalled) {
        m_EnableCalled = true;
        OnEnable();
    } else if (!shouldBeEnabled && m_EnableCalled) {
        m_EnableCalled = false;
        OnDisable();
    }
}

void Behaviour::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    // Before Awake the flag is just stored; the first activation reads it.
    if (m_Awoken) OnActiveChanged(GetNode().ActiveInHierarchy());
}

// OnDisable and OnDestroy run only if their counterparts did, and leaving the scene comes last so
// both can still use it.
void Behaviour::OnDetach() {
    if (m_EnableCalled) {
        m_EnableCalled = false;
        OnDisable();
    }
    if (m_Awoken) OnDestroy();
    if (Scene* s = GetNode().GetScene()) OnLeaveScene(*s);
}

}  // namespace engine
