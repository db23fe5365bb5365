/*
 * Counts a click on the button's scene, if any, before running the handler.
 */
#include "engine/Button.h"

#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

void Button::Click() {
    if (Scene* s = GetNode().GetScene()) s->CountClick();
    if (onClick) onClick();
}

uint64_t Button::ClickCount(const Scene* scene) {
    return scene ? scene->ClickCount() : 0;
}

}  // namespace engine
