#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Button;
class Node;
class Scene;

// Turns touch 0 into button clicks on the UI canvases. The game can switch it off while a finger
// drags a piece, so that the drag never presses a button.
class EventSystem : public Behaviour {
public:
    // The panel that pauses the game is worked through it.
    EventSystem() { runsWhilePaused = true; }
    // Its switch belongs to the scene (Scene::SetEventSystemEnabled).

    void Update() override;

    // The topmost UI element of a scene's canvases taking touches at a screen point, or null.
    static Node* Raycast(const Scene& scene, Vec2 screen);
    // The interactable button that a touch at this point would press, or null.
    static Button* ButtonAt(const Scene& scene, Vec2 screen);
    // What takes a touch at this point in place of the button (the topmost UI element there,
    // when it is not the button or a part of it), or null when nothing stands in its way.
    static Node* CoverAt(const Button& button, Vec2 screen);
    // Whether a button is drawn and can take a tap now.
    static bool IsClickable(const Button& button);

private:
    Button* m_Pressed = nullptr;
    std::weak_ptr<void> m_PressedLife;
};

}  // namespace engine
