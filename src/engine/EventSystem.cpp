/*
 * Finds the UI element under a touch and turns a press and release on one button into a click.
 * Raycast picks the topmost hit over the scene's canvases, ButtonAt climbs from that hit to a
 * button, and Update follows touch 0 through its phases with ButtonAt. The pressed button is
 * remembered between frames together with its life token, since it may be destroyed while the
 * finger is down.
 */
#include "engine/EventSystem.h"

#include <algorithm>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Text.h"

namespace engine {

namespace {

// Depth-first, later siblings on top: the last hit wins.
void RaycastTree(Node& node, Vec2 screen, bool blocks, Node*& hit) {
    // Testing the node's own flag is enough: Raycast has checked the canvas's ancestors, and
    // returning here skips the whole subtree.
    if (!node.ActiveSelf()) return;
    // A group can only switch blocking off for its subtree; one nested deeper cannot switch it
    // back on.
    if (auto* g = node.GetComponent<CanvasGroup>()) blocks = blocks && g->blocksRaycasts;
    if (blocks) {
        auto* image = node.GetComponent<Image>();
        auto* rect = node.GetComponent<RectTransform>();
        if (image && image->enabled && image->raycastTarget && rect &&
            rect->ContainsScreenPoint(screen))
            hit = &node;
    }
    // Children are tried even when this node was missed, so one reaching outside its parent's
    // rectangle can still be hit.
    for (auto& child : node.Children())
        RaycastTree(*child, screen, blocks, hit);
}

bool ChainInteractable(const Node& node) {
    for (const Node* n = &node; n; n = n->Parent()) {
        if (auto* g = n->GetComponent<CanvasGroup>())
            if (!g->interactable || !g->blocksRaycasts) return false;
        // Tested after the group, so a group on the canvas's own node counts and those above it do
        // not.
        if (n->GetComponent<Canvas>()) break;
    }
    return true;
}

}  // namespace

Node* EventSystem::Raycast(const Scene& scene, Vec2 screen) {
    // Screen canvases lie over world-space ones; higher sorting orders over lower.
    std::vector<Canvas*> canvases(scene.Canvases());
    // Canvases equal in both keys keep the scene's order, and the first one with a hit ends the
    // search.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        const int ma = a->renderMode == RenderMode::ScreenSpaceOverlay ? 1 : 0;
        const int mb = b->renderMode == RenderMode::ScreenSpaceOverlay ? 1 : 0;
        if (ma != mb) return ma > mb;
        return a->sortingOrder > b->sortingOrder;
    });
    for (Canvas* c : canvases) {
        if (!c->enabled || !c->GetNode().ActiveInHierarchy()) continue;
        Node* hit = nullptr;
        RaycastTree(c->GetNode(), screen, true, hit);
        if (hit) return hit;
    }
    return nullptr;
}

Button* EventSystem::ButtonAt(const Scene& scene, Vec2 screen) {
    Node* hit = Raycast(scene, screen);
    for (Node* n = hit; n; n = n->Parent()) {
        // The nearest button decides alone: if it cannot be pressed the answer is null, not a
        // button further up.
        if (auto* b = n->GetComponent<Button>())
            return b->interactable && ChainInteractable(*n) ? b : nullptr;
        if (n->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

Node* EventSystem::CoverAt(const Button& button, Vec2 screen) {
    const Scene* scene = button.GetNode().GetScene();
    Node* hit = scene ? Raycast(*scene, screen) : nullptr;
    // A hit on a child of the button, such as its label, does not cover it.
    for (const Node* n = hit; n; n = n->Parent())
        if (n == &button.GetNode()) return nullptr;
    return hit;
}

bool EventSystem::IsClickable(const Button& button) {
    const Node& node = button.GetNode();
    if (!node.ActiveInHierarchy() || !button.interactable || !ChainInteractable(node)) return false;
    const auto* rect = node.GetComponent<RectTransform>();
    const Canvas* canvas = rect ? rect->OwningCanvas() : nullptr;
    if (!canvas || !canvas->enabled) return false;
    // Groups multiply up to the canvas: alphas of 0.5 and 0.01 give 0.005, too faint to click.
    float alpha = 1;
    for (const Node* n = &node; n; n = n->Parent()) {
        if (auto* g = n->GetComponent<CanvasGroup>()) alpha *= g->alpha;
        if (n == &canvas->GetNode()) break;
    }
    return alpha > 0.01f;
}

void EventSystem::Update() {
    // The token is asked before the pointer is used, as a destroyed button leaves `m_Pressed`
    // dangling.
    Button* pressed = m_PressedLife.expired() ? nullptr : m_Pressed;
    // Cleared on every update and set again below only while the finger is on the button, so each
    // early return leaves it released.
    if (pressed) pressed->held = false;
    Scene* scene = GetNode().GetScene();
    if (!scene || !scene->EventSystemEnabled()) {
        // The press is dropped for good: a finger still down when the system is switched on again
        // clicks nothing until a new touch begins.
        m_Pressed = nullptr;
        return;
    }
    const Input& input = scene->Input();
    if (input.TouchCount() == 0) return;
    const Touch t = input.GetTouch(0);
    switch (t.phase) {
        case TouchPhase::Began:
            m_Pressed = ButtonAt(*scene, t.position);
            m_PressedLife = m_Pressed ? m_Pressed->GetLife() : Life{};
            if (m_Pressed) m_Pressed->held = true;
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            // Slid off, it lets go; slid back on, it is held again.
            if (pressed) pressed->held = ButtonAt(*scene, t.position) == pressed;
            break;
        case TouchPhase::Ended:
            // Forgotten before Click runs, so no press is left over whatever the click sets off.
            m_Pressed = nullptr;
            if (pressed && ButtonAt(*scene, t.position) == pressed) pressed->Click();
            break;
        case TouchPhase::Canceled:
            m_Pressed = nullptr;
            break;
        default:
            break;
    }
}

}  // namespace engine
