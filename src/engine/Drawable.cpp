/*
 * Keeps a global list of attached drawables, numbered in attach order.
 */
#include "engine/Drawable.h"

#include <algorithm>

namespace engine {

void Drawable::OnAttach() {
    m_CreationIndex = s_NextIndex++;
    s_All.push_back(this);
}

void Drawable::OnDetach() {
    std::erase(s_All, this);
}

}  // namespace engine
