#pragma once

#include "engine/Math.h"
#include "engine/Tween.h"

namespace engine {

class Node;
class SpriteRenderer;
class Image;
class CanvasGroup;
class Text;
class TextRenderer;
class RectTransform;

// Tweens of common properties, each bound to the life of what it animates.
Tween& TweenLocalMove(Node& node, Vec3 to, float duration);
Tween& TweenMove(Node& node, Vec3 worldTo, float duration);
// The world height alone; x and z stay wherever they are at each step.
Tween& TweenMoveY(Node& node, float worldY, float duration);
Tween& TweenScale(Node& node, Vec3 to, float duration);
Tween& TweenScale(Node& node, float to, float duration);
Tween& TweenRotation(Node& node, float degrees, float duration);
Tween& TweenAlpha(SpriteRenderer& sprite, float alpha, float duration);
Tween& TweenAlpha(Image& image, float alpha, float duration);
Tween& TweenAlpha(CanvasGroup& group, float alpha, float duration);
Tween& TweenAlpha(TextRenderer& text, float alpha, float duration);
Tween& TweenColor(Text& text, Color to, float duration);
Tween& TweenFill(Image& image, float fill, float duration);
Tween& TweenAnchorPosition(RectTransform& rect, Vec2 to, float duration);
// Shakes of one node add up around the local position it had before the first of them began,
// and the last one to end puts it back there exactly. A killed shake leaves its part out from
// the next step of the others; the last one killed leaves the node where it stands.
Tween& ShakePosition(Node& node, float duration, Vec3 strength, int vibrato = 10,
                     float randomness = 90, bool fadeOut = true);

}  // namespace engine
