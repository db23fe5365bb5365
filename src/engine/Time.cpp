/*
 * Finds a node's clock through its scene, falling back to one shared constant Time.
 */
#include "engine/Time.h"

#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

const Time& Time::Of(const Node& node) {
    if (const Scene* scene = node.GetScene()) return scene->Clock();
    static const Time stopped;
    return stopped;
}

}  // namespace engine
