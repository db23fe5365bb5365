/*
 * Starts sequences in the node's scene, tied to this component; without a scene, returns a default
 * handle.
 */
#include "foundation/BaseBehaviour.h"

#include <utility>

#include "engine/Node.h"
#include "engine/Scene.h"

engine::SequenceHandle BaseBehaviour::StartSequence(engine::Sequence sequence) {
    engine::Scene* scene = GetNode().GetScene();
    if (!scene) return {};
    return scene->Sequences().Start(std::move(sequence), this);
}
