/*
 * Switches the icon's trail on and off, if one is set, and looks its node up once.
 */
#include "boosters/FlyingBoosterIcon.h"

#include "engine/Node.h"

void FlyingBoosterIcon::EnableTrail(bool enable) {
    if (_trail) _trail->SetActive(enable);
}

engine::Node& FlyingBoosterIcon::VTransform() {
    if (!m_Transform) m_Transform = &GetNode();
    return *m_Transform;
}
