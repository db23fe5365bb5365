/*
 * Keeps a drawable in its scene's list from joining to leaving, with a new creation index at each
 * join; attaching or detaching outside a scene does nothing.
 */
#include "engine/Drawable.h"

#include <algorithm>

#include "engine/Scene.h"

namespace engine {

void Drawable::OnAttach() {
    if (Scene* s = GetNode().GetScene()) OnJoinScene(*s);
}

void Drawable::OnDetach() {
    if (Scene* s = GetNode().GetScene()) OnLeaveScene(*s);
}

void Drawable::OnJoinScene(Scene& scene) {
    m_CreationIndex = scene.m_NextDrawableIndex++;
    scene.m_Drawables.push_back(this);
}

void Drawable::OnLeaveScene(Scene& scene) {
    std::erase(scene.m_Drawables, this);
}

}  // namespace engine
