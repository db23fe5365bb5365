#include "engine/Tweening.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/TextRenderer.h"

namespace engine {

namespace {

// The shakes running on one node: each one's offset, added up around where the node stood before
// the first of them began. A shake that began during another would otherwise take the other's
// offset for its rest, and put the node back there.
struct NodeShakes {
    Life life;  // an entry outliving its node is stale
    Vec3 rest;
    std::vector<std::pair<const void*, Vec3>> offsets;  // by shake, in the order they began
};

// Never destroyed: tweens freed at exit still take their shakes out of it.
std::unordered_map<const Node*, NodeShakes>& Shaking() {
    static auto* shaking = new std::unordered_map<const Node*, NodeShakes>();
    return *shaking;
}

// One shake's place among its node's shakes, from its first step until the tween is freed,
// whether it finished or was killed.
class ShakeSlot {
public:
    explicit ShakeSlot(Node& node) : m_node(&node) {}
    ShakeSlot(const ShakeSlot&) = delete;
    ShakeSlot& operator=(const ShakeSlot&) = delete;
    ~ShakeSlot() {
        auto it = Shaking().find(m_node);
        if (it == Shaking().end()) return;
        std::erase_if(it->second.offsets, [this](const auto& o) { return o.first == this; });
        if (it->second.offsets.empty()) Shaking().erase(it);
    }

    // Called as the shake begins, while the node is alive.
    void Begin() {
        NodeShakes& shakes = Shaking()[m_node];
        if (shakes.offsets.empty() || shakes.life.expired()) {
            shakes.life = m_node->GetLife();
            shakes.rest = m_node->localPosition;
            shakes.offsets.clear();
        }
        shakes.offsets.emplace_back(this, Vec3{});
    }

    void Set(Vec3 offset) {
        auto it = Shaking().find(m_node);
        if (it == Shaking().end()) return;
        NodeShakes& shakes = it->second;
        Vec3 sum;
        for (auto& [slot, o] : shakes.offsets) {
            if (slot == this) o = offset;
            sum = sum + o;
        }
        // Every offset back at zero gives the rest exactly.
        m_node->localPosition = shakes.rest + sum;
    }

private:
    Node* m_node;
};

}  // namespace

Tween& TweenLocalMove(Node& n, Vec3 to, float d) {
    Node* p = &n;
    return TweenManager::Of(n)
        .To<Vec3>([p] { return p->localPosition; }, [p](Vec3 v) { p->localPosition = v; }, to, d)
        .SetTarget(n.GetLife());
}

Tween& TweenMove(Node& n, Vec3 to, float d) {
    Node* p = &n;
    return TweenManager::Of(n)
        .To<Vec3>([p] { return p->Position(); }, [p](Vec3 v) { p->SetPosition(v); }, to, d)
        .SetTarget(n.GetLife());
}

Tween& TweenMoveY(Node& n, float y, float d) {
    Node* p = &n;
    return TweenManager::Of(n)
        .To<float>([p] { return p->Position().y; },
                   [p](float v) {
                       Vec3 at = p->Position();
                       at.y = v;
                       p->SetPosition(at);
                   },
                   y, d)
        .SetTarget(n.GetLife());
}

Tween& TweenScale(Node& n, Vec3 to, float d) {
    Node* p = &n;
    return TweenManager::Of(n)
        .To<Vec3>([p] { return p->localScale; }, [p](Vec3 v) { p->localScale = v; }, to, d)
        .SetTarget(n.GetLife());
}

Tween& TweenScale(Node& n, float to, float d) {
    return TweenScale(n, Vec3{to, to, to}, d);
}

Tween& TweenRotation(Node& n, float degrees, float d) {
    Node* p = &n;
    return TweenManager::Of(n)
        .To<float>([p] { return p->localRotation; }, [p](float v) { p->localRotation = v; },
                   degrees, d)
        .SetTarget(n.GetLife());
}

Tween& TweenAlpha(SpriteRenderer& s, float alpha, float d) {
    SpriteRenderer* p = &s;
    return TweenManager::Of(s.GetNode())
        .To<float>([p] { return p->color.a; }, [p](float v) { p->color.a = v; }, alpha, d)
        .SetTarget(s.GetLife());
}

Tween& TweenAlpha(Image& i, float alpha, float d) {
    Image* p = &i;
    return TweenManager::Of(i.GetNode())
        .To<float>([p] { return p->color.a; }, [p](float v) { p->color.a = v; }, alpha, d)
        .SetTarget(i.GetLife());
}

Tween& TweenAlpha(CanvasGroup& g, float alpha, float d) {
    CanvasGroup* p = &g;
    return TweenManager::Of(g.GetNode())
        .To<float>([p] { return p->alpha; }, [p](float v) { p->alpha = v; }, alpha, d)
        .SetTarget(g.GetLife());
}

Tween& TweenAlpha(TextRenderer& t, float alpha, float d) {
    TextRenderer* p = &t;
    return TweenManager::Of(t.GetNode())
        .To<float>([p] { return p->color.a; }, [p](float v) { p->color.a = v; }, alpha, d)
        .SetTarget(t.GetLife());
}

Tween& TweenColor(Text& t, Color to, float d) {
    Text* p = &t;
    return TweenManager::Of(t.GetNode())
        .To<Color>([p] { return p->color; }, [p](Color v) { p->color = v; }, to, d)
        .SetTarget(t.GetLife());
}

Tween& TweenFill(Image& i, float fill, float d) {
    Image* p = &i;
    return TweenManager::Of(i.GetNode())
        .To<float>([p] { return p->fillAmount; }, [p](float v) { p->fillAmount = v; }, fill, d)
        .SetTarget(i.GetLife());
}

Tween& TweenAnchorPosition(RectTransform& r, Vec2 to, float d) {
    RectTransform* p = &r;
    return TweenManager::Of(r.GetNode())
        .To<Vec2>([p] { return p->anchoredPosition; }, [p](Vec2 v) { p->anchoredPosition = v; }, to,
                  d)
        .SetTarget(r.GetLife());
}

Tween& ShakePosition(Node& n, float duration, Vec3 strength, int vibrato, float randomness,
                     bool fadeOut) {
    // The shake itself runs in offsets from zero; the slot places them around the rest.
    auto slot = std::make_shared<ShakeSlot>(n);
    return TweenManager::Of(n)
        .Shake(
            [slot] {
                slot->Begin();
                return Vec3{};
            },
            [slot](Vec3 offset) { slot->Set(offset); }, duration, strength, vibrato, randomness,
            fadeOut)
        .SetTarget(n.GetLife());
}

}  // namespace engine
