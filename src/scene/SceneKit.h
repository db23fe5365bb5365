#pragma once

#include <string_view>

#include "engine/Math.h"

namespace engine {
class Button;
class Camera;
class Canvas;
class Image;
class Node;
class RectTransform;
class Sprite;
class SpriteRenderer;
class Text;
}  // namespace engine
class GameAssets;

// The small builders the whole scene is made of. UI rectangles are placed about their
// middle unless told otherwise, as nearly all of the layout is. Sprites are named, and found in
// the assets the program loaded; the scene keeps pointers into them, so they outlive it.
namespace SceneKit {

inline constexpr engine::Vec2 MIDDLE{0.5f, 0.5f};

// A world sprite `size` units large; no sprite name leaves it empty for the game to fill.
engine::SpriteRenderer& AddSprite(const GameAssets& assets, engine::Node& parent,
                                  std::string_view name, const char* sprite, engine::Vec2 size,
                                  int order, engine::Vec3 position = {});

engine::RectTransform& AddRect(engine::Node& parent, std::string_view name, engine::Vec2 position,
                               engine::Vec2 size, engine::Vec2 anchor = MIDDLE,
                               engine::Vec2 pivot = MIDDLE);
// A picture that lets touches through: only buttons and screen shadows take them.
engine::Image& AddImage(const GameAssets& assets, engine::Node& parent, std::string_view name,
                        const char* sprite, engine::Vec2 position, engine::Vec2 size);
engine::Text& AddText(engine::Node& parent, std::string_view name, engine::Vec2 position,
                      engine::Vec2 size, float fontSize, engine::Color color,
                      const char* value = "");
// A child that fills its parent's rectangle.
engine::Node& AddStretched(engine::Node& parent, std::string_view name);
// A flat colour over the whole of its parent that takes every touch, so nothing under a screen
// gets one.
engine::Image& AddShade(const GameAssets& assets, engine::Node& parent, std::string_view name,
                        engine::Color color);
// Fixed text with a dark copy a little below it, so that it reads over any background.
void AddShadowedText(engine::Node& parent, std::string_view name, engine::Vec2 position,
                     engine::Vec2 size, float fontSize, engine::Color color, engine::Color shadow,
                     const char* value);

// The green button of the end screens and the offers; its label is the caller's.
engine::Button& AddGreenButton(const GameAssets& assets, engine::Node& parent,
                               std::string_view name, engine::Vec2 position, engine::Vec2 size);
// A quiet text button on a dark plate, for the answer that puts things off ("No thanks").
engine::Button& AddPlateButton(const GameAssets& assets, engine::Node& parent,
                               std::string_view name, engine::Vec2 position, const char* label);

engine::Canvas& AddScreenCanvas(engine::Node& parent, std::string_view name, int order);
// A hidden world-space canvas in reference pixels, kept the size of the camera's view.
engine::Canvas& AddWorldCanvas(engine::Node& parent, std::string_view name, int order,
                               engine::Camera& camera);

}  // namespace SceneKit
