/*
 * Each helper builds a tween from a getter and a setter lambda that share a raw pointer to the
 * animated object, then hands that object's life to SetTarget. The raw pointer does not keep the
 * object alive, so the life binding is what stops the lambdas from being used after it is gone.
 * The returned reference is there for chaining delay, easing or a callback right away.
 */
#include "engine/Tweening.h"

#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/TextRenderer.h"

namespace engine {

Tween& TweenLocalMove(Node& n, Vec3 to, float d) {
    Node* p = &n;
    return Tweens::To<Vec3>([p] { return p->localPosition; }, [p](Vec3 v) { p->localPosition = v; },
                            to, d)
        .SetTarget(n.GetLife());
}

// Reads and writes through Position and SetPosition, so the goal is in world space, unlike
// TweenLocalMove, which writes the localPosition field.
Tween& TweenMove(Node& n, Vec3 to, float d) {
    Node* p = &n;
    return Tweens::To<Vec3>([p] { return p->Position(); }, [p](Vec3 v) { p->SetPosition(v); }, to,
                            d)
        .SetTarget(n.GetLife());
}

Tween& TweenMoveY(Node& n, float y, float d) {
    Node* p = &n;
    return Tweens::To<float>([p] { return p->Position().y; },
                             [p](float v) {
                                 // Read afresh at each step: if other code has moved the node from
                                 // x = 1 to x = 5, writing y = 3 keeps x = 5.
                                 Vec3 at = p->Position();
                                 at.y = v;
                                 p->SetPosition(at);
                             },
                             y, d)
        .SetTarget(n.GetLife());
}

Tween& TweenScale(Node& n, Vec3 to, float d) {
    Node* p = &n;
    return Tweens::To<Vec3>([p] { return p->localScale; }, [p](Vec3 v) { p->localScale = v; }, to,
                            d)
        .SetTarget(n.GetLife());
}

Tween& TweenScale(Node& n, float to, float d) {
    return TweenScale(n, Vec3{to, to, to}, d);
}

// The angle is tweened as a plain float with no wrapping: going from 350 to 10 turns back through
// 340 degrees, not forward through 20.
Tween& TweenRotation(Node& n, float degrees, float d) {
    Node* p = &n;
    return Tweens::To<float>([p] { return p->localRotation; },
                             [p](float v) { p->localRotation = v; }, degrees, d)
        .SetTarget(n.GetLife());
}

Tween& TweenAlpha(SpriteRenderer& s, float alpha, float d) {
    SpriteRenderer* p = &s;
    return Tweens::To<float>([p] { return p->color.a; }, [p](float v) { p->color.a = v; }, alpha, d)
        .SetTarget(s.GetLife());
}

Tween& TweenAlpha(Image& i, float alpha, float d) {
    Image* p = &i;
    return Tweens::To<float>([p] { return p->color.a; }, [p](float v) { p->color.a = v; }, alpha, d)
        .SetTarget(i.GetLife());
}

Tween& TweenAlpha(CanvasGroup& g, float alpha, float d) {
    CanvasGroup* p = &g;
    return Tweens::To<float>([p] { return p->alpha; }, [p](float v) { p->alpha = v; }, alpha, d)
        .SetTarget(g.GetLife());
}

Tween& TweenAlpha(TextRenderer& t, float alpha, float d) {
    TextRenderer* p = &t;
    return Tweens::To<float>([p] { return p->color.a; }, [p](float v) { p->color.a = v; }, alpha, d)
        .SetTarget(t.GetLife());
}

// Writes the whole colour at each step, alpha included, so a change made to one channel meanwhile
// is overwritten.
Tween& TweenColor(Text& t, Color to, float d) {
    Text* p = &t;
    return Tweens::To<Color>([p] { return p->color; }, [p](Color v) { p->color = v; }, to, d)
        .SetTarget(t.GetLife());
}

Tween& TweenFill(Image& i, float fill, float d) {
    Image* p = &i;
    return Tweens::To<float>([p] { return p->fillAmount; }, [p](float v) { p->fillAmount = v; },
                             fill, d)
        .SetTarget(i.GetLife());
}

Tween& TweenAnchorPosition(RectTransform& r, Vec2 to, float d) {
    RectTransform* p = &r;
    return Tweens::To<Vec2>([p] { return p->anchoredPosition; },
                            [p](Vec2 v) { p->anchoredPosition = v; }, to, d)
        .SetTarget(r.GetLife());
}

// Works on localPosition, so strength is in the parent's space. A shake killed midway leaves the
// node at its current offset.
Tween& ShakePosition(Node& n, float duration, Vec3 strength, int vibrato, float randomness,
                     bool fadeOut) {
    Node* p = &n;
    return Tweens::Shake([p] { return p->localPosition; }, [p](Vec3 v) { p->localPosition = v; },
                         duration, strength, vibrato, randomness, fadeOut)
        .SetTarget(n.GetLife());
}

}  // namespace engine
